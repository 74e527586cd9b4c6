// The application's wait cursor as one window holds it: set at most once and restored exactly
// once, also when the window goes while it is set.
#pragma once

namespace velmarq::app {

class WaitCursorHold {
  public:
    WaitCursorHold() = default;
    ~WaitCursorHold() { Set(false); }
    WaitCursorHold(const WaitCursorHold&) = delete;
    WaitCursorHold& operator=(const WaitCursorHold&) = delete;

    void Set(bool on);
    bool isSet() const { return m_on; }

  private:
    bool m_on = false;
};

}  // namespace velmarq::app
