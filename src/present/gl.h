#pragma once
// Thin OpenGL helpers for the renderer.
//
// - Only what OpenGL ES 3.0 / WebGL 2 also offer: VAOs, VBOs, instancing,
//   2D textures, GLSL written so it ports to "300 es" (explicit attribute
//   locations, `in`/`out`, `texture()`).
// - Shader sources are written without a #version line; Program prepends the
//   header of the GL at hand ("330 core" on the desktop, "300 es" in the
//   browser's WebGL 2), the one string the two builds differ in.
// - Compile and link errors throw std::runtime_error with the shader's name and
//   the driver's log.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>
#include <unordered_map>

namespace sr::gl {

// Prepended to every shader source.
extern const char* const kShaderHeader;

class Program {
public:
    Program() = default;
    Program(const std::string& name, const char* vertexSource, const char* fragmentSource);
    ~Program();
    Program(Program&& o) noexcept;
    Program& operator=(Program&& o) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void Use() const { glUseProgram(id_); }
    // Location of a uniform (cached); -1 when the shader does not use it.
    GLint Uniform(const char* name);
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

// An owned GL object name (buffer, vertex array or texture).
class Buffer {
public:
    Buffer() { glGenBuffers(1, &id_); }
    ~Buffer() { glDeleteBuffers(1, &id_); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    GLuint id() const { return id_; }
    // Uploads, growing the storage when needed (orphaning it otherwise).
    void Upload(GLenum target, const void* data, size_t bytes, GLenum usage = GL_DYNAMIC_DRAW);

private:
    GLuint id_ = 0;
    size_t capacity_ = 0;
};

class VertexArray {
public:
    VertexArray() { glGenVertexArrays(1, &id_); }
    ~VertexArray() { glDeleteVertexArrays(1, &id_); }
    VertexArray(const VertexArray&) = delete;
    VertexArray& operator=(const VertexArray&) = delete;
    void Bind() const { glBindVertexArray(id_); }
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

class Texture {
public:
    Texture() { glGenTextures(1, &id_); }
    ~Texture() { glDeleteTextures(1, &id_); }
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    GLuint id() const { return id_; }
    // RGBA8 or R8 (channels 4 or 1), linear filtering, clamped.
    void Upload(int width, int height, int channels, const void* pixels, bool mipmaps = false);
    // Mip level `level` whole (level 0 sets the size); with `topLevel` > 0,
    // sampling blends levels 0 ... topLevel, which must all be uploaded.
    void UploadLevel(int level, int width, int height, int channels, const void* pixels,
                     int topLevel = 0);
    // A part of a level already uploaded.
    void UploadRegion(int level, int x, int y, int width, int height, int channels,
                      const void* pixels);
    void Bind(int unit) const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    GLuint id_ = 0;
    int width_ = 0, height_ = 0;
};

// Float attribute `location` of `components` floats at `offset` in a buffer
// bound to GL_ARRAY_BUFFER; divisor 1 makes it per instance.
void FloatAttribute(GLuint location, int components, size_t stride, size_t offset,
                    GLuint divisor = 0);
// Four unsigned bytes read as 0 ... 1.
void ByteColorAttribute(GLuint location, size_t stride, size_t offset, GLuint divisor = 0);

// Throws with `where` when the GL reports an error (debug aid at pass ends).
void CheckError(const char* where);

}  // namespace sr::gl
