// Progress of a scan, reported from its worker to a receiver on the GUI thread without ever
// waiting. Bars only need their latest range and position, so those are kept in atomics and at
// most one update is pending at a time; status texts and the extra display are each delivered,
// in the order they were made.
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/scan_services.h"

namespace velmarq::app {

// What the GUI side shows; called on the GUI thread only.
class ScanProgressView {
  public:
    virtual ~ScanProgressView() = default;
    virtual void ScanRange(platform::ProgressBar bar, int low, int high) = 0;
    virtual void ScanPosition(platform::ProgressBar bar, int position) = 0;
    virtual void ScanStatus(platform::ScanText text) = 0;
    virtual void ScanShowExtra() = 0;
};

class QueuedScanObserver : public platform::ScanObserver {
  public:
    // `view` is called through `context`, a GUI-thread object that outlives the observer and
    // lives as long as the view; reports still queued when it is destroyed are dropped.
    QueuedScanObserver(QObject* context, ScanProgressView* view);
    ~QueuedScanObserver() override;

    void setRange(platform::ProgressBar bar, int low, int high) override;
    void step(platform::ProgressBar bar) override;
    void setPosition(platform::ProgressBar bar, int position) override;
    void status(platform::ScanText text) override;
    void showExtra() override;

    struct Shared;

  private:
    void PostBars();

    std::shared_ptr<Shared> m_shared;
};

}  // namespace velmarq::app
