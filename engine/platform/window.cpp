// The GLFW window with its OpenGL ES 3.0 context.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/platform/platform.h"

namespace engine::platform {
namespace {

// GLFW's error callback carries no user pointer, so the latest message is kept here for Open to
// add to its own error text.
std::string& LastGlfwError() {
  static std::string error;
  return error;
}

void OnGlfwError(int code, const char* description) {
  LastGlfwError() = description ? description : ("GLFW error " + std::to_string(code));
}

}  // namespace

// Letter, digit and function key codes run in sequence, so the offset gives the name: F5 lies 4
// past F1, and adding 1 gives "F5". Keypad digits share the names of the top row, and both Enter
// keys are "Return".
std::optional<std::string> KeyName(int key) {
  if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return std::string(1, static_cast<char>('A' + (key - GLFW_KEY_A)));
  if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return std::string(1, static_cast<char>('0' + (key - GLFW_KEY_0)));
  if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return std::string(1, static_cast<char>('0' + (key - GLFW_KEY_KP_0)));
  if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return "F" + std::to_string(key - GLFW_KEY_F1 + 1);
  switch (key) {
    case GLFW_KEY_SPACE: return "Space";
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: return "Return";
    case GLFW_KEY_ESCAPE: return "Escape";
    case GLFW_KEY_TAB: return "Tab";
    case GLFW_KEY_BACKSPACE: return "Backspace";
    case GLFW_KEY_DELETE: return "Delete";
    case GLFW_KEY_INSERT: return "Insert";
    case GLFW_KEY_HOME: return "Home";
    case GLFW_KEY_UP: return "Up";
    case GLFW_KEY_DOWN: return "Down";
    case GLFW_KEY_LEFT: return "Left";
    case GLFW_KEY_RIGHT: return "Right";
    default: return std::nullopt;
  }
}

std::unique_ptr<Window> Window::Open(const WindowConfig& config, std::string& error) {
  // Installed before glfwInit, so that a failed start can already be explained.
  glfwSetErrorCallback(OnGlfwError);
  if (!glfwInit()) {
    error = "no display to open a window on (" + LastGlfwError() + ")";
    return nullptr;
  }
  int width = std::max(1, config.width), height = std::max(1, config.height);
  float scaleX = 1.f, scaleY = 1.f;
  // A shown window must fit its screen; a hidden one (a screenshot) keeps the size asked for.
  GLFWmonitor* monitor = config.visible ? glfwGetPrimaryMonitor() : nullptr;
  if (monitor) {
    glfwGetMonitorContentScale(monitor, &scaleX, &scaleY);
    int mx = 0, my = 0, mw = 0, mh = 0;
    glfwGetMonitorWorkarea(monitor, &mx, &my, &mw, &mh);
    // Leave room for the title bar: at most 92% of the usable height, in unscaled units.
    const float room = mh > 0 ? 0.92f * static_cast<float>(mh) / std::max(scaleY, 1.f) : 1e9f;
    // Both sides shrink by one factor, which keeps the proportions. With 1040 usable units at
    // scale 1 the room is 956.8, so 540 x 960 is scaled by 0.9967 to 538 x 957.
    if (static_cast<float>(height) > room) {
      const float k = room / static_cast<float>(height);
      width = std::max(1, static_cast<int>(std::lround(width * k)));
      height = std::max(1, static_cast<int>(std::lround(height * k)));
    }
  }
  std::unique_ptr<Window> w(new Window());
  // EGL is tried first and the platform's native context API second. The hints are reset and set
  // in full on each pass, so neither attempt depends on what was set before.
  for (int api : {GLFW_EGL_CONTEXT_API, GLFW_NATIVE_CONTEXT_API}) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, api);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, config.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, config.visible ? GLFW_TRUE : GLFW_FALSE);
    // The window's own framebuffer is asked for without depth or stencil; a pass that needs them
    // has to draw into a target of its own.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, "hideseek");
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "hideseek");
    w->window_ = glfwCreateWindow(width, height, config.title.c_str(), nullptr, nullptr);
    if (w->window_) break;
  }
  if (!w->window_) {
    error = "no OpenGL ES 3.0 window could be made (" + LastGlfwError() + ")";
    glfwTerminate();
    return nullptr;
  }
  // The swap interval applies to the current context, so this comes first. It also ties drawing to
  // the calling thread.
  glfwMakeContextCurrent(w->window_);
  glfwSwapInterval(config.vsync ? 1 : 0);
  glfwSetWindowSizeLimits(w->window_, 90, 160, GLFW_DONT_CARE, GLFW_DONT_CARE);
  // The callbacks find their Window through this pointer, so it is set before they are installed.
  // Moving the unique_ptr out on return does not change the object's address.
  glfwSetWindowUserPointer(w->window_, w.get());

  glfwSetMouseButtonCallback(w->window_, [](GLFWwindow* win, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    auto* self = static_cast<Window*>(glfwGetWindowUserPointer(win));
    double x = 0, y = 0;
    glfwGetCursorPos(win, &x, &y);
    const Vec2 at(static_cast<float>(x), static_cast<float>(y));
    // mouseDown_ pairs the events: a release is reported only after a reported press, and a second
    // press without a release is ignored.
    if (action == GLFW_PRESS && !self->mouseDown_) {
      self->mouseDown_ = true;
      Push(win, WindowEvent::Of(WindowEvent::Kind::PointerDown, at));
    } else if (action == GLFW_RELEASE && self->mouseDown_) {
      self->mouseDown_ = false;
      Push(win, WindowEvent::Of(WindowEvent::Kind::PointerUp, at));
    }
  });
  // Moves are queued whether or not the button is down; the receiver has to follow the down and up
  // events to tell a drag.
  glfwSetCursorPosCallback(w->window_, [](GLFWwindow* win, double x, double y) {
    Push(win, WindowEvent::Of(WindowEvent::Kind::PointerMove, Vec2(static_cast<float>(x), static_cast<float>(y))));
  });
  glfwSetKeyCallback(w->window_, [](GLFWwindow* win, int key, int, int action, int) {
    if (action != GLFW_PRESS) return;  // "went down": held keys do not repeat
    if (auto name = KeyName(key)) {
      WindowEvent e = WindowEvent::Of(WindowEvent::Kind::Key);
      e.key = *name;
      Push(win, e);
    }
  });
  glfwSetWindowFocusCallback(w->window_, [](GLFWwindow* win, int focused) {
    Push(win, WindowEvent::Of(WindowEvent::Kind::Focus, Vec2(0.f), focused == GLFW_TRUE));
  });
  glfwSetWindowIconifyCallback(w->window_, [](GLFWwindow* win, int iconified) {
    Push(win, WindowEvent::Of(WindowEvent::Kind::Iconify, Vec2(0.f), iconified == GLFW_TRUE));
  });
  // The event carries no size; the receiver asks windowSize or framebufferSize for the current
  // one.
  glfwSetFramebufferSizeCallback(w->window_, [](GLFWwindow* win, int, int) { Push(win, WindowEvent::Of(WindowEvent::Kind::Resize)); });
  // Only reports the wish to close. The window stays open until this object is destroyed, and
  // closeRequested answers true from GLFW's own flag.
  glfwSetWindowCloseCallback(w->window_, [](GLFWwindow* win) { Push(win, WindowEvent::Of(WindowEvent::Kind::Close)); });
  return w;
}

// glfwTerminate shuts down the whole library, so only one Window may be alive at a time.
Window::~Window() {
  if (window_) {
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window_);
  }
  glfwTerminate();
}

// GLFW runs these callbacks on the thread that handles events, so events_ has no lock and
// TakeEvents belongs on that thread too.
void Window::Push(GLFWwindow* window, WindowEvent event) {
  static_cast<Window*>(glfwGetWindowUserPointer(window))->events_.push_back(std::move(event));
}

Vec2 Window::windowSize() const {
  int w = 0, h = 0;
  glfwGetWindowSize(window_, &w, &h);
  return Vec2(static_cast<float>(w), static_cast<float>(h));
}

// Pixels, where windowSize and the cursor use window units. With a 540 wide window and a 1080 wide
// framebuffer, cursor x 100 is pixel 200.
Vec2 Window::framebufferSize() const {
  int w = 0, h = 0;
  glfwGetFramebufferSize(window_, &w, &h);
  return Vec2(static_cast<float>(w), static_cast<float>(h));
}

bool Window::focused() const { return glfwGetWindowAttrib(window_, GLFW_FOCUSED) == GLFW_TRUE; }
bool Window::iconified() const { return glfwGetWindowAttrib(window_, GLFW_ICONIFIED) == GLFW_TRUE; }
bool Window::closeRequested() const { return glfwWindowShouldClose(window_) == GLFW_TRUE; }
// Acts on the context current on the calling thread, not on window_.
void Window::SetSwapInterval(int interval) { glfwSwapInterval(interval); }
// The callbacks run inside this call and fill events_; TakeEvents then hands them over.
void Window::PollEvents() { glfwPollEvents(); }
// Returns as soon as an event arrives, or after the timeout with nothing queued.
void Window::WaitEvents(double timeout) { glfwWaitEventsTimeout(timeout); }
void Window::SwapBuffers() { glfwSwapBuffers(window_); }
double Window::Now() {
  // The clock's starting point is unspecified, so only differences between two readings mean
  // anything.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Swapping empties the queue, so an event is handed out once, in the order it arrived.
std::vector<WindowEvent> Window::TakeEvents() {
  std::vector<WindowEvent> out;
  out.swap(events_);
  return out;
}

}  // namespace engine::platform
