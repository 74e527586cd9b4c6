// What the tests of the HTML view share: a view shown and settled, the refusals its loader logs,
// the addresses its opener was handed, and looks into the document it shows.
#pragma once

#include <QSize>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/mail/explorer1.h"

namespace velmarq::ui::testing {

// A shown view whose refusals and opened addresses are recorded.
class WatchedView {
  public:
    WatchedView();
    ~WatchedView();

    CExplorer1& view() { return *m_view; }
    const std::vector<QUrl>& opened() const { return m_opened; }
    const QStringList& refused() const { return *m_refused; }
    void ForgetRefusals() { m_refused->clear(); }

    // Lets the view lay out and paint, and the event loop run for `milliseconds`.
    void Settle(int milliseconds = 50);
    static void SettleEvents(int milliseconds);

  private:
    std::unique_ptr<CExplorer1> m_view;
    std::vector<QUrl> m_opened;
    std::shared_ptr<QStringList> m_refused;
};

// The size of an image resource as the document keeps it; empty when it is no image.
QSize ImageResourceSize(const QVariant& resource);

// Whether the document holds a table anywhere: it was laid out as HTML, not as text.
bool HasTable(const QTextDocument& document);

std::vector<std::uint8_t> BytesOf(const std::string& text);

}  // namespace velmarq::ui::testing
