// Window mode, screenshots and the frame bench.
//
// - One frame: pointer events are fed to the engine's input, the world steps
//   (its Present step draws through PresentService), the audio the frame
//   asked for starts, then the picture is shown.
// - The engine's screen size follows the framebuffer, so the canvas scales
//   and touches land where they are drawn.
// - Screenshots and the bench draw into an off-screen framebuffer of exactly
//   the asked size and step the world on its virtual clock, so the same world
//   gives the same picture.
// - The GL objects are released before the context goes away.

#include "present/window.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <link.h>

#include <string_view>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "engine/input/input_service.h"
#include "engine/ui/input_field.h"
#include "engine/world.h"
#include "present/gl.h"
#include "present/input_bridge.h"
#include "present/present_service.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

// web/library_stackrun.js
extern "C" void stackrun_listen_touches(void (*fn)(void*, int, double, double), void* user);
extern "C" void stackrun_show_failure(const char* what);
extern "C" void stackrun_fit_canvas(int width, int height);
extern "C" void stackrun_listen_text(void (*fn)(void*, int), void* user);
extern "C" void stackrun_edit_text(int editing, const char* text);
#endif

namespace sr::present {

namespace {

// A typed character as UTF-8.
std::string Utf8(unsigned cp) {
    std::string utf8;
    if (cp < 0x80) {
        utf8 += char(cp);
    } else if (cp < 0x800) {
        utf8 += char(0xC0 | (cp >> 6));
        utf8 += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        utf8 += char(0xE0 | (cp >> 12));
        utf8 += char(0x80 | ((cp >> 6) & 0x3F));
        utf8 += char(0x80 | (cp & 0x3F));
    } else {
        utf8 += char(0xF0 | (cp >> 18));
        utf8 += char(0x80 | ((cp >> 12) & 0x3F));
        utf8 += char(0x80 | ((cp >> 6) & 0x3F));
        utf8 += char(0x80 | (cp & 0x3F));
    }
    return utf8;
}

#ifdef __EMSCRIPTEN__
// The canvas's pixels follow the size the page lays it out at, times the
// device's pixel ratio, so the picture is sharp on a phone. The page sizes
// the canvas itself (web/library_stackrun.js): asking GLFW for a window the
// size of the screen would ask the browser for full screen instead.
void FitCanvas(GLFWwindow*) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = int(cssWidth * ratio + 0.5), h = int(cssHeight * ratio + 0.5);
    if (w > 0 && h > 0) stackrun_fit_canvas(w, h);
}

// Touches on the canvas as the finger (the first one down, in canvas pixels).
void ListenForTouches(PointerInput& pointer) {
    stackrun_listen_touches(
        [](void* user, int kind, double x, double y) {
            static_cast<PointerInput*>(user)->Queue(PointerEvent(kind), x, y);
        },
        &pointer);
}

// Typing comes from a hidden input element of the page (it opens a phone's
// keyboard): characters, -1 for a backspace, -2 for the enter key.
void ListenForText(PointerInput& pointer) {
    stackrun_listen_text(
        [](void* user, int cp) {
            auto* p = static_cast<PointerInput*>(user);
            p->QueueText(cp == -1   ? std::string("\b")
                         : cp == -2 ? std::string("\n")
                                    : Utf8(unsigned(cp)));
        },
        &pointer);
}

// While a text field of the game has the focus, the page's input element
// holds it too, with the field's text.
class TextFocus {
public:
    void Follow(World& world) {
        auto* input = world.FindService<InputService>();
        InputField* field = input ? input->focusedField() : nullptr;
        if (!field && !editing_) return;
        if (field && editing_ && field->text() == text_) return;
        editing_ = field != nullptr;
        text_ = field ? field->text() : std::string();
        stackrun_edit_text(editing_ ? 1 : 0, text_.c_str());
    }

private:
    bool editing_ = false;
    std::string text_;
};

void ShowFailure(const char* what) {
    stackrun_show_failure(what);
}
#else
void FitCanvas(GLFWwindow*) {}
class TextFocus {
public:
    void Follow(World&) {}
};
#endif

std::string& GlfwError() {
    static std::string e;
    return e;
}

#if defined(__SANITIZE_ADDRESS__) && !defined(__EMSCRIPTEN__)
// The GL driver keeps some allocations until the process ends and unloads
// itself before the leak checker looks, so its report names no module. In a
// sanitizer build the driver's modules stay loaded to the end, and the
// checker's suppressions (tests/lsan.supp) can leave exactly the driver's
// own leaks out while a leak of the game's still fails the run.
void KeepDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos ||
                name.find("libGLX_mesa") != std::string_view::npos ||
                name.find("libgallium") != std::string_view::npos)
                ::dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void KeepDriverLoaded() {}
#endif

// GLFW from init to terminate, with the window and its context.
class GlContext {
public:
    GlContext(int width, int height, const std::string& title, bool visible) {
        glfwSetErrorCallback([](int, const char* msg) { GlfwError() = msg ? msg : ""; });
        if (!glfwInit())
            throw std::runtime_error("cannot start the window system (" + GlfwError() +
                                     "); is a display available? Without one, play with --headless "
                                     "(or under xvfb-run)");
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        glfwWindowHint(GLFW_SAMPLES, visible ? 4 : 0);
        window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
        if (!window_) {
            glfwTerminate();
            throw std::runtime_error("cannot open an OpenGL 3.3 window (" + GlfwError() + ")");
        }
        glfwMakeContextCurrent(window_);
        KeepDriverLoaded();
    }
    ~GlContext() {
        glfwDestroyWindow(window_);
        glfwTerminate();
    }
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    GLFWwindow* window() const { return window_; }

private:
    GLFWwindow* window_ = nullptr;
};

// A framebuffer of a fixed size for pictures taken off screen.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height) : width_(width), height_(height) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(2, rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, rb_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb_[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("cannot make an off-screen picture of " +
                                     std::to_string(width) + " x " + std::to_string(height));
    }
    ~OffscreenTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, rb_);
        glDeleteFramebuffers(1, &fbo_);
    }
    void Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    GLuint fbo_ = 0, rb_[2] = {0, 0};
    int width_, height_;
};

void CheckSize(int w, int h) {
    if (w < 16 || h < 16 || w > 8192 || h > 8192)
        throw std::runtime_error("picture size " + std::to_string(w) + " x " + std::to_string(h) +
                                 " is out of range (16 ... 8192 pixels each way)");
}

// Binds the presentation to the world for the length of a run.
class Attachment {
public:
    Attachment(World& world, const std::filesystem::path& soundsDir, bool sound)
        : service_(world.Service<PresentService>()) {
        service_.Attach(soundsDir.empty() ? world.contentDir() / "sounds" : soundsDir, sound);
    }
    ~Attachment() { service_.Detach(); }
    PresentService& service() { return service_; }

private:
    PresentService& service_;
};

// One run of the game in a window, stepped a frame at a time: by a loop on
// the desktop, by the page's animation frames in the browser.
class WindowRun {
public:
    WindowRun(World& world, const WindowOptions& options)
        : world_(world),
          options_(options),
          gl_(options.width, options.height, options.title, true),
          attach_(world, options.soundsDir, options.sound) {
        glfwSwapInterval(options.vsync ? 1 : 0);
        GLFWwindow* win = gl_.window();
        pointer_.onDeliver = options.onInput;
        glfwSetWindowUserPointer(win, &pointer_);
        glfwSetMouseButtonCallback(win, [](GLFWwindow* w, int button, int action, int) {
            if (button != GLFW_MOUSE_BUTTON_LEFT) return;
            auto* p = static_cast<PointerInput*>(glfwGetWindowUserPointer(w));
            double x, y;
            glfwGetCursorPos(w, &x, &y);
            p->Queue(action == GLFW_PRESS ? PointerEvent::Down : PointerEvent::Up, x, y);
        });
        glfwSetCursorPosCallback(win, [](GLFWwindow* w, double x, double y) {
            auto* p = static_cast<PointerInput*>(glfwGetWindowUserPointer(w));
            p->Queue(PointerEvent::Move, x, y);
        });
        glfwSetCharCallback(win, [](GLFWwindow* w, unsigned cp) {
            static_cast<PointerInput*>(glfwGetWindowUserPointer(w))->QueueText(Utf8(cp));
        });
        glfwSetKeyCallback(win, [](GLFWwindow* w, int key, int, int action, int) {
            auto* p = static_cast<PointerInput*>(glfwGetWindowUserPointer(w));
            if (key == GLFW_KEY_BACKSPACE && action != GLFW_RELEASE) p->QueueText("\b");
            if ((key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER) && action == GLFW_PRESS)
                p->QueueText("\n");
            if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(w, 1);
        });
        last_ = std::chrono::steady_clock::now();
    }

    GLFWwindow* window() const { return gl_.window(); }
    PointerInput& pointer() { return pointer_; }

    // One frame; false when the game should close.
    bool Frame() {
        GLFWwindow* win = gl_.window();
        glfwPollEvents();
        if (glfwWindowShouldClose(win)) return false;
        if (options_.beforeFrame && !options_.beforeFrame(world_)) return false;
        FitCanvas(win);
        int fw = 0, fh = 0, ww = 0, wh = 0;
        glfwGetFramebufferSize(win, &fw, &fh);
        glfwGetWindowSize(win, &ww, &wh);
        if (fw <= 0 || fh <= 0) {
            glfwWaitEvents();  // minimised
            return true;
        }
        world_.SetScreenSize(fw, fh);
        attach_.service().SetTarget(fw, fh);
        // Window coordinates to framebuffer pixels, bottom-left origin.
        float sx = ww > 0 ? float(fw) / float(ww) : 1, sy = wh > 0 ? float(fh) / float(wh) : 1;
        pointer_.Deliver(world_, sx, sy, fh);
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last_).count();
        last_ = now;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (options_.fixedStep)
            world_.Step();
        else
            world_.Step(std::clamp(dt, 0.0f, 0.25f));
        textFocus_.Follow(world_);
        glfwSwapBuffers(win);
        return true;
    }

private:
    World& world_;
    WindowOptions options_;
    GlContext gl_;  // first in, last out: the GL objects below need it
    Attachment attach_;
    PointerInput pointer_;
    TextFocus textFocus_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

int RunWindow(World& world, const WindowOptions& options) {
    try {
#ifdef __EMSCRIPTEN__
        // The page calls a frame per animation frame and this call never
        // returns, so the run lives on the heap for the page's life.
        auto* run = new WindowRun(world, options);
        ListenForTouches(run->pointer());
        ListenForText(run->pointer());
        emscripten_set_main_loop_arg(
            [](void* r) {
                try {
                    if (!static_cast<WindowRun*>(r)->Frame()) emscripten_cancel_main_loop();
                } catch (const std::exception& e) {
                    std::cerr << "stackrun: " << e.what() << "\n";
                    ShowFailure(e.what());
                    emscripten_cancel_main_loop();
                }
            },
            run, 0, true);
#else
        WindowRun run(world, options);
        while (run.Frame()) {
        }
#endif
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "stackrun: " << e.what() << "\n";
#ifdef __EMSCRIPTEN__
        ShowFailure(e.what());
#endif
        return 1;
    }
}

struct OffscreenRun::Impl {
    Impl(World& w, int width, int height)
        : world(w),
          gl(64, 64, "Stack Run off screen", false),
          attach(w, {}, false),
          target(width, height) {
        world.SetScreenSize(width, height);
        attach.service().SetTarget(width, height);
    }
    World& world;
    GlContext gl;  // first in, last out: the GL objects below need it
    Attachment attach;
    OffscreenTarget target;
};

OffscreenRun::OffscreenRun(World& world, int width, int height) {
    CheckSize(width, height);
    impl_ = std::make_unique<Impl>(world, width, height);
}

OffscreenRun::~OffscreenRun() = default;

void OffscreenRun::Frame(bool finish) {
    impl_->target.Bind();
    impl_->world.Step();
    if (finish) glFinish();
}

Image OffscreenRun::Read() {
    impl_->target.Bind();
    // A world whose last frame drew nothing (no Present step) still gets a picture.
    if (!impl_->attach.service().drewThisFrame()) impl_->attach.service().Draw();
    return ReadFramebuffer(impl_->target.width(), impl_->target.height());
}

double OffscreenRun::lastDrawMs() const {
    return impl_->attach.service().lastDrawMs();
}
int OffscreenRun::drawCalls() const {
    return impl_->attach.service().drawCalls();
}
std::vector<DrawnText> OffscreenRun::drawnTexts() const {
    return impl_->attach.service().drawnTexts();
}
int OffscreenRun::meshInstances() const {
    return impl_->attach.service().meshInstances();
}

Image TakeScreenshot(World& world, const ScreenshotOptions& options) {
    Image image;
    {
        OffscreenRun run(world, options.width, options.height);
        int frames = std::max(1, options.frames);
        for (int f = 0; f < frames; ++f) {
            if (options.beforeFrame) options.beforeFrame(world, f);
            run.Frame();
        }
        image = run.Read();
    }
    if (!options.file.empty()) WritePng(options.file, image);
    return image;
}

namespace {
// How long this process has run, from /proc (Linux); -1 elsewhere.
double ProcessSeconds() {
    std::ifstream stat("/proc/self/stat"), up("/proc/uptime");
    std::string line;
    double uptime = 0;
    if (!std::getline(stat, line) || !(up >> uptime)) return -1;
    // Field 22 (start time in clock ticks since boot) counts from after the
    // command name, which may hold spaces: start after its closing ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long start = 0;
    if (!(rest >> start)) return -1;
    return uptime - double(start) / double(sysconf(_SC_CLK_TCK));
}

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    unsigned long long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return -1;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
}  // namespace

BenchResult RunBench(World& world, const BenchOptions& options) {
    OffscreenRun run(world, options.width, options.height);
    BenchResult r;
    std::vector<double> frameMs, drawMs;
    const int total = std::max(0, options.warmup) + std::max(1, options.frames);
    for (int f = 0; f < total; ++f) {
        if (options.beforeFrame) options.beforeFrame(world, f);
        auto t0 = std::chrono::steady_clock::now();
        run.Frame(true);
        auto t1 = std::chrono::steady_clock::now();
        if (f == 0) r.firstFrameSeconds = ProcessSeconds();
        if (f >= options.warmup) {
            frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            drawMs.push_back(run.lastDrawMs());
        }
    }
    r.frames = int(frameMs.size());
    double sum = 0, drawSum = 0;
    for (double v : frameMs) sum += v;
    for (double v : drawMs) drawSum += v;
    r.meanMs = sum / double(r.frames);
    r.drawMeanMs = drawSum / double(r.frames);
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    size_t idx = std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.99));
    r.p99Ms = sorted[idx];
    r.maxMs = sorted.back();
    r.drawCalls = run.drawCalls();
    r.meshInstances = run.meshInstances();
    r.residentMb = ResidentMb();
    return r;
}

std::string FormatBench(const BenchResult& r) {
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "frames %d  mean %.2f ms  p99 %.2f ms  max %.2f ms  (drawing %.2f ms, %d draw "
                  "calls, %d mesh instances)  first frame %.2f s  resident %.1f MB",
                  r.frames, r.meanMs, r.p99Ms, r.maxMs, r.drawMeanMs, r.drawCalls, r.meshInstances,
                  r.firstFrameSeconds, r.residentMb);
    return buf;
}

}  // namespace sr::present
