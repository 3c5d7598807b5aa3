/*
 * Feeds a consumer decoded frames of a file through a ring that a shared background worker
 * refills. Open and Seek set the position and queue a Fill; Read takes frames from the head and
 * queues another once enough room is free. Fill appends chunk after chunk at the tail until the
 * ring is full, the clip ends or the file fails. Positions, counts and flags are shared under
 * mutex_, and the generation number lets Fill discard a chunk that a seek has overtaken.
 */
#include "platform/audio/audio_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/async/dispatcher.h"
#include "platform/core/log.h"

namespace solvane {

namespace {

// One decoder for every stream: the reads are short and the disk is one.
async::Dispatcher& Decoder() {
  static async::Dispatcher decoder("audio decoder");
  return decoder;
}

std::atomic<size_t>& Total() {
  static std::atomic<size_t> total{0};
  return total;
}

}  // namespace

AudioStream::AudioStream(std::shared_ptr<const AudioClip> clip, bool loop)
    : clip_(std::move(clip)),
      loop_(loop),
      channels_(size_t(std::max(clip_->channels, 1))),
      frames_(uint64_t(clip_->sampleFrames())) {
  // One second of sound, with a floor: 44100 Hz gives 44100 frames, 2000 Hz gives 4096.
  ringFrames_ = std::max(kMinRingFrames, size_t(std::max(clip_->frequency, 0)));
  ring_.assign(ringFrames_ * channels_, 0.0f);
  std::lock_guard lock(mutex_);
  Account();
}

AudioStream::~AudioStream() { Total() -= accounted_; }

std::shared_ptr<AudioStream> AudioStream::Open(std::shared_ptr<const AudioClip> clip, double seconds,
                                               bool loop) {
  if (!clip || !clip->streamed()) return nullptr;
  std::shared_ptr<AudioStream> stream(new AudioStream(std::move(clip), loop));
  // The first seek cannot move into the constructor: RequestFill needs weak_from_this, which is
  // empty until a shared_ptr owns the stream.
  stream->Seek(seconds);
  return stream;
}

void AudioStream::Account() {
  const size_t bytes = ring_.capacity() * sizeof(float) + scratchBytes_;
  Total() += bytes - accounted_;  // wraps correctly when it shrinks
  accounted_ = bytes;
}

size_t AudioStream::bufferedBytes() const {
  std::lock_guard lock(mutex_);
  return accounted_;
}

size_t AudioStream::TotalBufferedBytes() { return Total().load(); }

void AudioStream::WaitDecoderIdle() { Decoder().WaitIdle(); }

bool AudioStream::ended() const {
  std::lock_guard lock(mutex_);
  return !loop_ && count_ == 0 && (decodeFrame_ >= frames_ || fileFailed_);
}

uint64_t AudioStream::nextFrame() const {
  std::lock_guard lock(mutex_);
  return readFrame_;
}

void AudioStream::Seek(double seconds) {
  std::lock_guard lock(mutex_);
  const double at = std::max(seconds, 0.0) * double(clip_->frequency);
  const uint64_t frame = std::min<uint64_t>(uint64_t(at), frames_);
  ++generation_;
  head_ = 0;
  count_ = 0;
  // At or past the end a looping stream begins again at 0, while one that does not loop stays at
  // the end, where no fill is queued and ended() turns true.
  readFrame_ = decodeFrame_ = loop_ && frame >= frames_ ? 0 : frame;
  RequestFill();
}

size_t AudioStream::Read(float* out, size_t frames) {
  std::lock_guard lock(mutex_);
  const size_t n = std::min(frames, count_);
  for (size_t done = 0; done < n;) {
    // A run stops at the ring's edge: with 44100 slots and the head at 44000, 300 frames go out as
    // 100, then 200 from slot 0.
    const size_t run = std::min(n - done, ringFrames_ - head_);
    std::memcpy(out + done * channels_, ring_.data() + head_ * channels_, run * channels_ * sizeof(float));
    head_ = (head_ + run) % ringFrames_;
    done += run;
  }
  count_ -= n;
  readFrame_ += n;
  if (loop_ && frames_ > 0) readFrame_ %= frames_;
  // Refill once a quarter of the ring is free, not for every frame taken.
  if (ringFrames_ - count_ >= ringFrames_ / 4) RequestFill();
  return n;
}

void AudioStream::RequestFill() {
  const bool atEnd = !loop_ && decodeFrame_ >= frames_;
  // At most one fill per stream is waiting or running, because fillQueued_ stays set until Fill
  // returns.
  if (fillQueued_ || atEnd || fileFailed_ || count_ == ringFrames_) return;
  fillQueued_ = true;
  Decoder().Post([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->Fill();
  });
}

void AudioStream::Fill() {
  const WavLayout& layout = clip_->stream();
  const size_t bytesPerFrame = layout.bytesPerFrame();
  if (chunk_.empty()) {
    chunk_.resize(kChunkFrames * bytesPerFrame);
    decoded_.resize(kChunkFrames * channels_);
    std::lock_guard lock(mutex_);
    scratchBytes_ = chunk_.capacity() + decoded_.capacity() * sizeof(float);
    Account();
  }
  if (!file_.is_open() && !fileFailed_) {
    file_.open(layout.path, std::ios::binary);
    if (!file_) {
      Log::Error("Cannot stream sound '{}': the file cannot be opened", layout.path);
      std::lock_guard lock(mutex_);
      fileFailed_ = true;
    }
  }
  for (;;) {
    uint64_t generation = 0, from = 0;
    size_t n = 0;
    {
      std::lock_guard lock(mutex_);
      const size_t room = ringFrames_ - count_;
      // The flag is cleared under the same lock that finds nothing to do, so a Read or Seek that
      // follows queues a new fill rather than relying on one that is leaving.
      if (fileFailed_ || room == 0 || decodeFrame_ >= frames_) {
        fillQueued_ = false;
        return;
      }
      generation = generation_;
      from = decodeFrame_;
      n = size_t(std::min<uint64_t>({room, kChunkFrames, frames_ - decodeFrame_}));
    }
    // The file is read outside the lock, so the consumer never waits for the disk.
    file_.clear();
    file_.seekg(std::streamoff(layout.dataOffset + from * bytesPerFrame));
    file_.read(reinterpret_cast<char*>(chunk_.data()), std::streamsize(n * bytesPerFrame));
    const bool readFailed = !file_;
    if (!readFailed) AudioClip::DecodeFrames(layout, chunk_.data(), n, decoded_.data());
    std::lock_guard lock(mutex_);
    if (readFailed) {
      Log::Error("Cannot stream sound '{}': reading at frame {} failed", layout.path, from);
      fileFailed_ = true;
      fillQueued_ = false;
      return;
    }
    if (generation != generation_) continue;  // a seek came in meanwhile: decode from its frame
    // The n frames still fit although the lock was released: only Fill raises count_, and Read can
    // only have lowered it.
    for (size_t done = 0; done < n;) {
      const size_t tail = (head_ + count_) % ringFrames_;
      const size_t run = std::min(n - done, ringFrames_ - tail);
      std::memcpy(ring_.data() + tail * channels_, decoded_.data() + done * channels_,
                  run * channels_ * sizeof(float));
      count_ += run;
      done += run;
    }
    decodeFrame_ += n;
    // n is capped at the frames left in the clip, so decodeFrame_ lands exactly on frames_ before
    // it wraps.
    if (loop_ && decodeFrame_ >= frames_) decodeFrame_ = 0;
  }
}

}  // namespace solvane
