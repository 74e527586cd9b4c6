// The licence agreement, one line of its text a row.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QStringList>

#include "res/eula_text.h"

class QTreeWidget;

namespace velmarq::app {

// The agreement's lines: 8-bit text, each byte one character, a line ending at LF with a CR before
// it dropped. A final LF ends the last line and starts no other.
QStringList EulaLines(const QByteArray& text);

class CMyEULADlg final : public QDialog {
    Q_OBJECT

  public:
    explicit CMyEULADlg(QWidget* parent = nullptr, const QByteArray& text = res::EulaText());
    QTreeWidget* list() const { return m_list; }

  private:
    QTreeWidget* m_list = nullptr;
};

}  // namespace velmarq::app
