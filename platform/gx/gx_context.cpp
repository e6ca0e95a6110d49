// GL context of the GX stand-in: EGL on Mesa's surfaceless platform when
// headless, an SDL2 window with a GL 3.3 core context otherwise. The window
// shows presented frames; drawing always goes to off-screen targets.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "platform/gx/gx_internal.h"
#include "platform/host/host.h"

namespace gxi {
namespace {

EGLDisplay eglDisplay = EGL_NO_DISPLAY;
EGLContext eglContext = EGL_NO_CONTEXT;
SDL_Window* window = nullptr;
SDL_GLContext sdlContext = nullptr;
GLuint presentTexture = 0, presentProgram = 0, presentVao = 0;

bool createEgl() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay)
        eglDisplay = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (eglDisplay == EGL_NO_DISPLAY) eglDisplay = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (eglDisplay == EGL_NO_DISPLAY) return false;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(eglDisplay, &major, &minor)) return false;
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(eglDisplay, configAttribs, &config, 1, &count);
    const EGLint ctxAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    eglContext = eglCreateContext(eglDisplay, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttribs);
    if (eglContext == EGL_NO_CONTEXT) return false;
    return eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, eglContext) == EGL_TRUE;
}

bool createWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window = SDL_CreateWindow("quillor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window) return false;
    sdlContext = SDL_GL_CreateContext(window);
    if (!sdlContext) {
        SDL_DestroyWindow(window);
        window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(window, sdlContext);
    SDL_GL_SetSwapInterval(0);
    return true;
}

GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

void setUpPresentation() {
    static const char* vs =
        "#version 330 core\n"
        "out vec2 uv;\n"
        "void main(){ vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));\n"
        " uv = vec2(p.x, 1.0 - p.y); gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
    static const char* fs =
        "#version 330 core\n"
        "in vec2 uv; out vec4 o; uniform sampler2D t;\n"
        "void main(){ o = texture(t, uv); }\n";
    presentProgram = glCreateProgram();
    glAttachShader(presentProgram, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(presentProgram, compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(presentProgram);
    glGenVertexArrays(1, &presentVao);
    glGenTextures(1, &presentTexture);
    glBindTexture(GL_TEXTURE_2D, presentTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 640, 480, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

}  // namespace

// Renderer threads of a headless run (Mesa's llvmpipe reads LP_NUM_THREADS
// when the driver loads): the count measured fastest for the demo mission
// headless, on this project's 15-core machine and on 8 of its cores (see
// platform/README.md), never more than the processors online. The frame's
// passes are small (the EFB is 10 x 9 tiles, the render textures 2 x 2) and
// every wait for GL wakes each thread, so that more threads than this cost
// more than they draw. A count in the environment wins.
namespace {

constexpr long kHeadlessRendererThreads = 6;

void chooseRendererThreads() {
    if (getenv("LP_NUM_THREADS")) return;
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    if (n < 1) n = 1;
    if (n > kHeadlessRendererThreads) n = kHeadlessRendererThreads;
    char value[16];
    snprintf(value, sizeof value, "%ld", n);
    setenv("LP_NUM_THREADS", value, 0);
}

}  // namespace

bool createContext(bool headless) {
    HostScope scope;
    if (headless) chooseRendererThreads();
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer (CI runs it with the slow unwinder on malloc)
    // llvmpipe's JIT deadlocks registering its unwind tables; Mesa's softpipe
    // rasteriser needs no JIT. An explicit choice in the environment wins.
    setenv("GALLIUM_DRIVER", "softpipe", 0);
#endif
    if (!headless && createWindow()) {
        setUpPresentation();
        return true;
    }
    return createEgl();
}

bool hasWindow() { return window != nullptr; }

void showInWindow(const u8* rgba) {
    if (!window) return;
    HostScope scope;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) hostExit(0);
    }
    GLint fbo = 0, vao = 0, prog = 0, tex = 0, active = 0;
    GLint vp[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_CURRENT_PROGRAM, &prog);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_VIEWPORT, vp);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST), blend = glIsEnabled(GL_BLEND),
              depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &tex);
    glBindTexture(GL_TEXTURE_2D, presentTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    int w = 640, h = 480;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(presentProgram);
    glBindVertexArray(presentVao);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(window);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(fbo));
    glBindVertexArray(GLuint(vao));
    glUseProgram(GLuint(prog));
    glBindTexture(GL_TEXTURE_2D, GLuint(tex));
    glActiveTexture(GLenum(active));
    glViewport(vp[0], vp[1], vp[2], vp[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    if (blend) glEnable(GL_BLEND);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
}

double nowSeconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace gxi
