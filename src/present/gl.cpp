// OpenGL helpers: programs, buffers, textures, attribute layout.
//
// - Every GL object is owned by one C++ object and released with it.
// - Compile and link failures name the program and carry the driver log.

#include "present/gl.h"

#include <stdexcept>
#include <utility>

namespace sr::gl {

#ifdef __EMSCRIPTEN__
// Wraps raw GL calls so that a program is built in one step and buffers and textures are filled
// through their own objects. A program compiles its two sources behind this header, links them,
// and then answers uniform lookups from a cache. Uploads leave their buffer or texture bound, and
// the attribute functions record whatever buffer is bound to GL_ARRAY_BUFFER at that moment, so
// bind the vertex array and the buffer first. The calls here need a current GL context.
const char* const kShaderHeader = "#version 300 es\nprecision highp float;\n";
#else
const char* const kShaderHeader = "#version 330 core\nprecision highp float;\n";
#endif

namespace {

// GL joins the two strings in order, which puts the header first, as GLSL demands of a #version
// line. The caller owns the returned shader and must delete it.
GLuint Compile(const std::string& name, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    const char* parts[2] = {kShaderHeader, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        // The log goes away with the shader, so it is copied out before the delete. Longer logs
        // are cut at 2047 characters.
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error("shader '" + name + "' (" +
                                 (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                                 ") does not compile: " + log);
    }
    return s;
}

}  // namespace

Program::Program(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Deleting an attached shader only marks it; GL keeps it until the program itself goes, so
    // nothing else has to remember these names.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id_, sizeof log, nullptr, log);
        // A constructor that throws gets no destructor call, so the program is released here.
        glDeleteProgram(id_);
        id_ = 0;
        throw std::runtime_error("shader '" + name + "' does not link: " + log);
    }
}

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

// The source is left with id 0, which its destructor skips, so the program is deleted once.
Program::Program(Program&& o) noexcept
    : id_(std::exchange(o.id_, 0)), uniforms_(std::move(o.uniforms_)) {}

Program& Program::operator=(Program&& o) noexcept {
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = std::exchange(o.id_, 0);
        uniforms_ = std::move(o.uniforms_);
    }
    return *this;
}

// A missing name is cached as -1 too, so the driver is asked once per name. Locations belong to
// one linked program, which is why moves carry the cache along with the id.
GLint Program::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    uniforms_.emplace(name, loc);
    return loc;
}

void Buffer::Upload(GLenum target, const void* data, size_t bytes, GLenum usage) {
    glBindBuffer(target, id_);
    // Static data is reallocated to its exact size every time. Dynamic data keeps its storage
    // while it fits: with capacity 1000, 400 bytes reuse it and 1200 bytes grow it to 1200.
    if (bytes > capacity_ || usage == GL_STATIC_DRAW) {
        capacity_ = bytes;
        glBufferData(target, GLsizeiptr(bytes), data, usage);
    } else if (bytes > 0) {
        // Orphan the old storage so the driver need not wait for the last draw.
        glBufferData(target, GLsizeiptr(capacity_), nullptr, usage);
        // After orphaning, the bytes beyond this range are undefined, so draws must stay within
        // what was just uploaded.
        glBufferSubData(target, 0, GLsizeiptr(bytes), data);
    }
}

void Texture::Upload(int width, int height, int channels, const void* pixels, bool mipmaps) {
    UploadLevel(0, width, height, channels, pixels);
    if (!mipmaps) return;
    // UploadLevel has just set plain linear filtering and a top level of 0, so these two settings
    // must come after it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);  // every level the GL makes
    glGenerateMipmap(GL_TEXTURE_2D);
}

void Texture::UploadLevel(int level, int width, int height, int channels, const void* pixels,
                          int topLevel) {
    if (level == 0) {
        width_ = width;
        height_ = height;
    }
    glBindTexture(GL_TEXTURE_2D, id_);
    // Rows are tightly packed. Under GL's default alignment of 4, a one-channel row 5 pixels wide
    // would be read as 8 bytes and the picture would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum format = channels == 1 ? GL_RED : GL_RGBA;
    GLenum internal = channels == 1 ? GL_R8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, level, GLint(internal), width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    // Filters and wrapping belong to the whole texture, so level 0 sets them once; `topLevel` has
    // no effect on other levels.
    if (level != 0) return;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    topLevel > 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, topLevel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Texture::UploadRegion(int level, int x, int y, int width, int height, int channels,
                           const void* pixels) {
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, level, x, y, width, height, channels == 1 ? GL_RED : GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels);
}

void Texture::Bind(int unit) const {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, id_);
}

void FloatAttribute(GLuint location, int components, size_t stride, size_t offset, GLuint divisor) {
    glEnableVertexAttribArray(location);
    // With a buffer bound, GL takes the pointer argument as a byte offset into it.
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, GLsizei(stride),
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(location, divisor);
}

void ByteColorAttribute(GLuint location, size_t stride, size_t offset, GLuint divisor) {
    glEnableVertexAttribArray(location);
    // GL_TRUE does the scaling to 0 ... 1: 255 becomes 1.0 and 51 becomes 0.2.
    glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride),
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(location, divisor);
}

void CheckError(const char* where) {
    GLenum e = glGetError();
    if (e != GL_NO_ERROR)
        throw std::runtime_error(std::string("OpenGL error ") + std::to_string(e) + " after " +
                                 where);
}

}  // namespace sr::gl
