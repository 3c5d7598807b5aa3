#pragma once
// Small pieces shared by the GL passes: programs, textures, framebuffers.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "frontend/render/gl.h"

namespace solvane::gl {

// Compiles and links; 0 with an error line naming `label` on failure.
GLuint BuildProgram(const char* label, const char* vertex, const char* fragment);

// A program with its uniform locations looked up once.
class Program {
 public:
  bool Build(const char* label, const char* vertex, const char* fragment);
  void Use() const { glUseProgram(id_); }
  GLint operator[](const char* name);
  GLuint id() const { return id_; }
  ~Program();

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

// One shader source compiled in several forms, each with its own #define lines,
// built on first use and kept. Software GL runs both sides of a branch on a
// uniform for every pixel, so what holds for a whole view (shadow mode, fog,
// lights) is chosen when compiling rather than tested per pixel.
class ProgramVariants {
 public:
  // Keeps the sources and builds the form with `defines`: false when it does not compile.
  bool Init(const char* label, const char* vertex, const char* fragment, const std::string& defines);
  // The form with `defines` ("#define NAME VALUE" lines). A form that does not compile is
  // reported once and the first form stands in for it.
  Program& Get(const std::string& defines);
  size_t count() const { return forms_.size(); }  // forms built (or tried)

 private:
  std::unique_ptr<Program> Build(const std::string& defines);
  std::string label_, vertex_, fragment_;
  Program* first_ = nullptr;
  std::map<std::string, std::unique_ptr<Program>> forms_;  // nullptr: did not compile
};

// "#define NAME VALUE\n"
std::string Define(const char* name, int value);

// A colour (and optionally depth) render target.
struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0, samples = 0;
  // Re-creates only when the size or sample count changes.
  void Ensure(int w, int h, int samples, bool withDepth);
  void Release();
};

// Texture from an image file under the assets folder, cached by its path there;
// a white texel when it cannot be read.
class TextureCache {
 public:
  GLuint Get(const std::string& path, int* width = nullptr, int* height = nullptr);
  GLuint White();
  ~TextureCache();

 private:
  struct Entry {
    GLuint id;
    int w, h;
  };
  std::unordered_map<std::string, Entry> textures_;
  GLuint white_ = 0;
};

}  // namespace solvane::gl
