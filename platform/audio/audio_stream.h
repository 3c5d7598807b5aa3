#pragma once
// Plays a streamed clip (AudioClip::streamed) without holding it: a ring of
// decoded frames, about a second long, that one background decoder keeps
// filled from the file while a consumer (the mixer) takes frames out of it.
//
// Threads: the decoder is a worker of its own (an async::Dispatcher) that
// touches nothing but the streams it fills: it opens and reads their files and
// writes their rings under each stream's lock; it never sees the scene. The
// consumer side (Read, Seek) may run on any one thread at a time, the sound
// device's callback included. A stream may be released on any thread: a fill
// that is queued holds it only weakly.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_clip.h"

namespace solvane {

class AudioStream : public std::enable_shared_from_this<AudioStream> {
 public:
  // Frames of decoded sound a stream holds at most (per channel group), and
  // frames the decoder reads from the file at a time.
  static constexpr size_t kMinRingFrames = 4096;
  static constexpr size_t kChunkFrames = 4096;

  // Starts decoding `clip` (a streamed clip) from `seconds`; a looping stream
  // goes on from the start after the last frame.
  static std::shared_ptr<AudioStream> Open(std::shared_ptr<const AudioClip> clip, double seconds, bool loop);
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;
  ~AudioStream();

  // Moves up to `frames` decoded frames (interleaved, the clip's channels) to
  // `out`; fewer when the decoder has not caught up or the clip has ended.
  size_t Read(float* out, size_t frames);
  // Drops what is buffered and decodes from `seconds` on.
  void Seek(double seconds);
  // No frame will come any more: a stream that does not loop has handed over its last frame.
  bool ended() const;
  // The clip frame that the next Read begins with.
  uint64_t nextFrame() const;

  // Bytes this stream holds for decoding: its ring and its file chunk.
  size_t bufferedBytes() const;
  // Bytes all live streams hold together.
  static size_t TotalBufferedBytes();
  // Waits until the decoder has filled every stream as far as it will go (tests, benchmarks).
  static void WaitDecoderIdle();

 private:
  AudioStream(std::shared_ptr<const AudioClip> clip, bool loop);
  void RequestFill();  // with mutex_ held
  void Fill();         // decoder thread
  void Account();      // with mutex_ held: publishes this stream's bytes to the total

  const std::shared_ptr<const AudioClip> clip_;
  const bool loop_;
  const size_t channels_;
  const uint64_t frames_;  // of the clip

  mutable std::mutex mutex_;
  std::vector<float> ring_;   // capacity fixed at creation
  size_t ringFrames_ = 0;     // capacity in frames
  size_t head_ = 0;           // frame slot the consumer reads next
  size_t count_ = 0;          // frames buffered
  uint64_t readFrame_ = 0;    // clip frame at head_
  uint64_t decodeFrame_ = 0;  // clip frame the decoder reads next
  uint64_t generation_ = 0;   // bumped by each seek, so a fill begun before it is dropped
  bool fillQueued_ = false;
  size_t accounted_ = 0;
  size_t scratchBytes_ = 0;  // the decoder's chunk buffers, as it last reported them
  bool fileFailed_ = false;

  // Decoder thread only.
  std::ifstream file_;
  std::vector<uint8_t> chunk_;
  std::vector<float> decoded_;
};

}  // namespace solvane
