#pragma once

#include <thread>

namespace numora {

// Registers the program's built-in resources (welcome picture, icons). Safe to call more
// than once and from any thread.
void initNumoraResources();

// Initialises the font configuration on a second thread while the application object is
// being built; the window's first text would otherwise wait for it. Start it first thing in
// main() and call wait() before the first font is used, so the configuration is never
// initialised twice at once.
class FontWarmUp {
  public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    void wait();

  private:
    std::thread m_thread;
};

}  // namespace numora
