// Times how long a program takes from its start to its first mapped top-level window.
//
//   map_timer RUNS TITLE PROGRAM [ARGS...]
//
// Listens on the root window for MapNotify, so the moment of mapping is seen as the X
// server reports it, without polling and without taking CPU from the program under test.
// Each run starts the program, waits for a mapped window whose title begins with TITLE,
// stops the program and waits for it to end. Prints each run and then the median, in
// milliseconds with one decimal.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string windowTitle(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmName,
                        xcb_atom_t utf8) {
    for (xcb_atom_t property : {netWmName, static_cast<xcb_atom_t>(XCB_ATOM_WM_NAME)}) {
        xcb_atom_t type = property == netWmName ? utf8 : static_cast<xcb_atom_t>(XCB_ATOM_ANY);
        auto cookie = xcb_get_property(c, 0, window, property, type, 0, 1024);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
        if (!reply) continue;
        std::string title(static_cast<const char*>(xcb_get_property_value(reply)),
                          static_cast<size_t>(xcb_get_property_value_length(reply)));
        free(reply);
        if (!title.empty()) return title;
    }
    return {};
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

// Milliseconds from fork to the mapping of the program's window, or -1 after 10 s.
double timeOneRun(xcb_connection_t* c, const std::string& title, char** argv, xcb_atom_t netWmName,
                  xcb_atom_t utf8) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        execv(argv[0], argv);
        _exit(127);
    }
    double result = -1;
    const int fd = xcb_get_file_descriptor(c);
    while (result < 0) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const Clock::time_point seen = Clock::now();
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (windowTitle(c, map->window, netWmName, utf8).rfind(title, 0) == 0)
                    result = std::chrono::duration<double, std::milli>(seen - start).count();
            }
            free(event);
        }
        if (result >= 0) break;
        if (std::chrono::duration<double>(Clock::now() - start).count() > 10) break;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 100);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // Drop the unmap and destroy events of this run.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) free(event);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS TITLE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string title = argv[2];
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "map_timer: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = timeOneRun(c, title, argv + 3, netWmName, utf8);
        if (ms < 0) {
            std::fprintf(stderr, "map_timer: no window titled \"%s\" within 10 s\n", title.c_str());
            return 1;
        }
        times.push_back(ms);
        std::printf("run %.1f\n", ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("median %.1f\n", times[times.size() / 2]);
    xcb_disconnect(c);
    return 0;
}
