/*
 * Compiles and links GLSL programs, builds offscreen render targets and turns image files into
 * textures, on whatever GL context is current. A Program wraps one linked pair of shaders and
 * remembers its uniform locations, and ProgramVariants builds more Programs from one source pair
 * by inserting define lines. Compile and link failures are logged and come back as 0, false or
 * null, while lookups of variants and textures fall back to the first form or a white texel. Init
 * has to succeed before Get, because it builds that first form.
 */
#include "frontend/render/gl_util.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/image.h"
#include "platform/scene/asset_ref.h"

namespace solvane::gl {

namespace {

#if defined(__EMSCRIPTEN__)
// The GLSL ES 3.00 form of a GLSL 3.30 core shader: its version line, and
// the precisions that ES leaves without a default.
std::string EsForm(const char* source) {
  std::string s = source;
  constexpr std::string_view kCore = "#version 330 core";
  // The match has to be at the very start, so defines go in after the version line. A source that
  // begins otherwise passes unchanged.
  if (s.starts_with(kCore))
    s.replace(
        0, kCore.size(),
        "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
        "precision highp sampler2DShadow;\nprecision highp sampler2DArray;\nprecision highp sampler3D;");
  return s;
}
#endif

GLuint Compile(const char* label, GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
#if defined(__EMSCRIPTEN__)
  // This string has to live until glShaderSource has copied the text, since source points into it.
  const std::string es = EsForm(source);
  source = es.c_str();
#endif
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error("GL: {} {} shader: {}", label, kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildProgram(const char* label, const char* vertex, const char* fragment) {
  GLuint vs = Compile(label, GL_VERTEX_SHADER, vertex), fs = Compile(label, GL_FRAGMENT_SHADER, fragment);
  if (!vs || !fs) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // An attached shader is only marked for deletion here; GL frees it together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error("GL: {} program: {}", label, log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

bool Program::Build(const char* label, const char* vertex, const char* fragment) {
  id_ = BuildProgram(label, vertex, fragment);
  return id_ != 0;
}

namespace {

// The source with `defines` after its #version line.
std::string WithDefines(const std::string& source, const std::string& defines) {
  std::string s = source;
  // GLSL wants #version ahead of any other code, so the defines become the second line. They must
  // end in a newline, as those from Define do, or the next source line would run into them.
  const size_t line = s.find('\n');
  return s.insert(line == std::string::npos ? s.size() : line + 1, defines);
}

}  // namespace

std::string Define(const char* name, int value) { return fmt::format("#define {} {}\n", name, value); }

std::unique_ptr<Program> ProgramVariants::Build(const std::string& defines) {
  auto program = std::make_unique<Program>();
  const std::string vertex = WithDefines(vertex_, defines), fragment = WithDefines(fragment_, defines);
  if (!program->Build(label_.c_str(), vertex.c_str(), fragment.c_str())) return nullptr;
  return program;
}

bool ProgramVariants::Init(const char* label, const char* vertex, const char* fragment,
                           const std::string& defines) {
  label_ = label;
  vertex_ = vertex;
  fragment_ = fragment;
  forms_.clear();
  std::unique_ptr<Program> program = Build(defines);
  if (!program) return false;
  // The pointer stays good after the move below, because the Program keeps its heap address.
  first_ = program.get();
  forms_.emplace(defines, std::move(program));
  return true;
}

// The defines text itself is the key, so the same defines in another order compile as another
// form. A failed build is stored as null: it is tried and logged once, and later calls go straight
// to the first form.
Program& ProgramVariants::Get(const std::string& defines) {
  auto it = forms_.find(defines);
  if (it == forms_.end()) it = forms_.emplace(defines, Build(defines)).first;
  return it->second ? *it->second : *first_;
}

GLint Program::operator[](const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  GLint loc = glGetUniformLocation(id_, name);
  // A name the linked program does not use gives -1, which is kept too; glUniform calls ignore
  // that location.
  uniforms_.emplace(name, loc);
  return loc;
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

void Target::Ensure(int w, int h, int s, bool withDepth) {
  // An unchanged target returns without being bound, while a rebuilt one is left bound, so callers
  // bind fbo themselves in either case. A rebuild loses the old contents.
  if (fbo && w == width && h == height && s == samples && (depth != 0) == withDepth) return;
  // This comes before samples changes, since Release reads the old count to tell whether color
  // names a renderbuffer or a texture.
  Release();
  width = w;
  height = h;
  samples = s;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (s > 1) {
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  } else {
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and without them this texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  }
  if (withDepth) {
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // Depth needs the same sample count as color, or the framebuffer is incomplete.
    if (s > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("GL: render target {}x{} ({} samples) is incomplete", w, h, s);
}

void Target::Release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) {
    if (samples > 1)
      glDeleteRenderbuffers(1, &color);
    else
      glDeleteTextures(1, &color);
  }
  if (depth) glDeleteRenderbuffers(1, &depth);
  // Zeroed names make a second call harmless and force the next Ensure to rebuild.
  fbo = color = depth = 0;
}

GLuint TextureCache::White() {
  if (!white_) {
    const unsigned char px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  return white_;
}

// The first request for a path loads the file and changes the current texture binding; later ones
// only read the cache.
GLuint TextureCache::Get(const std::string& path, int* width, int* height) {
  auto it = textures_.find(path);
  if (it == textures_.end()) {
    // Scene data names images under the assets folder and nowhere else.
    ImageData image;
    if (IsSafeAssetPath(path))
      image = LoadImageFile(AssetRef(AssetKind::Texture, path).FullPath(), 4);
    else
      Log::Error("Texture '{}' is not a path inside the assets folder", path);
    // An image that fails to load keeps this entry, so it is not tried again and callers get the
    // white texel with its true size, 1 by 1.
    Entry e{0, 1, 1};
    if (!image.empty()) {
      glGenTextures(1, &e.id);
      glBindTexture(GL_TEXTURE_2D, e.id);
      // GL's rows run bottom to top.
      std::vector<uint8_t> flipped(image.pixels.size());
      const size_t row = size_t(image.width) * 4;
      // With a height of 4, file row 0 lands in row 3 and row 1 in row 2.
      for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.begin() + ptrdiff_t(size_t(y) * row), row,
                    flipped.begin() + ptrdiff_t(size_t(image.height - 1 - y) * row));
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   flipped.data());
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      e.w = image.width;
      e.h = image.height;
    }
    it = textures_.emplace(path, e).first;
  }
  if (width) *width = it->second.w;
  if (height) *height = it->second.h;
  return it->second.id ? it->second.id : White();
}

// The cache owns its textures, so ids handed out by Get and White end with it.
TextureCache::~TextureCache() {
  for (auto& [path, e] : textures_)
    if (e.id) glDeleteTextures(1, &e.id);
  if (white_) glDeleteTextures(1, &white_);
}

}  // namespace solvane::gl
