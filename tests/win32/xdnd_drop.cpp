// Drags one file or folder from an X client of its own onto a window and drops it there, as a
// desktop's file manager does (the XDND protocol, version 4).
//   osv_xdnd_drop WINDOW X Y PATH
// WINDOW is an X window id; X and Y are window coordinates. Exit 0 once the target says it took
// the drop, 1 when it refuses or does not answer within ten seconds.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

Display* display = nullptr;
Window source = 0;
Window target = 0;

Atom Named(const char* name) { return XInternAtom(display, name, False); }

void Tell(const char* message, long l1, long l2, long l3, long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = Named(message);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(source);
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

// A file: address with every byte but the unreserved ones escaped, so that Chinese and blanks
// arrive whole.
std::string FileAddress(const char* path) {
  std::string address = "file://";
  for (const char* c = path; *c != '\0'; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || std::strchr("-._~/", byte) != nullptr) {
      address += *c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      address += escaped;
    }
  }
  return address + "\r\n";
}

void Answer(const XSelectionRequestEvent& asked, Atom uriList, const std::string& address) {
  XEvent answer{};
  answer.xselection.type = SelectionNotify;
  answer.xselection.requestor = asked.requestor;
  answer.xselection.selection = asked.selection;
  answer.xselection.target = asked.target;
  answer.xselection.time = asked.time;
  answer.xselection.property = None;
  if (asked.target == uriList) {
    XChangeProperty(display, asked.requestor, asked.property, uriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(address.data()),
                    static_cast<int>(address.size()));
    answer.xselection.property = asked.property;
  }
  XSendEvent(display, asked.requestor, False, NoEventMask, &answer);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || (display = XOpenDisplay(nullptr)) == nullptr) return 1;
  target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const Window root = DefaultRootWindow(display);
  source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  const std::string address = FileAddress(argv[4]);
  const Atom uriList = Named("text/uri-list");
  XSetSelectionOwner(display, Named("XdndSelection"), source, CurrentTime);
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display, target, root, std::atoi(argv[2]), std::atoi(argv[3]), &x, &y,
                        &child);
  Tell("XdndEnter", 4L << 24, static_cast<long>(uriList), None, None);
  Tell("XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime,
       static_cast<long>(Named("XdndActionCopy")));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    if (XPending(display) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionRequest) {
      Answer(event.xselectionrequest, uriList, address);
    } else if (event.type == ClientMessage && event.xclient.message_type == Named("XdndStatus")) {
      if ((event.xclient.data.l[1] & 1) == 0) return 1;
      Tell("XdndDrop", 0, CurrentTime, None, None);
    } else if (event.type == ClientMessage && event.xclient.message_type == Named("XdndFinished")) {
      return 0;
    }
  }
  return 1;
}
