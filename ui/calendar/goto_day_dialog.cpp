/*
 * Lays out a label, a date field and OK in one row and keeps the answer in m_date. That member
 * starts as today and takes the field's date only on OK, so a caller reads it only after exec()
 * returned Accepted, as RunGotoDayDialog does.
 */
#include "ui/calendar/goto_day_dialog.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include "app/common/dialog_look.h"
#include "app/common/res_text.h"

namespace velmarq::ui {
namespace {

constexpr int kCaption = 33021;
constexpr int kDateLabel = 20100;
constexpr int kOkText = 20000;

}  // namespace

// m_date is declared before m_picker and so is initialized first; the field starts from it.
CGotoDayDialog::CGotoDayDialog(QWidget* parent)
    : QDialog(parent),
      m_date(QDate::currentDate()),
      m_label(new QLabel(app::ResText(kDateLabel), this)),
      m_picker(new QDateEdit(m_date, this)),
      m_btnOK(new QPushButton(app::ResText(kOkText), this)) {
    setWindowTitle(app::ResText(kCaption));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    QFont large(QStringLiteral("Arial"));
    large.setPixelSize(30);
    large.setBold(true);
    large.setItalic(true);
    large.setUnderline(true);
    m_label->setFont(large);
    m_picker->setCalendarPopup(true);
    m_picker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_picker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_btnOK->setDefault(true);
    m_btnOK->setFixedSize(app::DialogButtonSize(this));
    auto* layout = new QHBoxLayout(this);
    const int margin = app::DialogMargin(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin);
    layout->addWidget(m_label);
    // The stretch of 1 gives the field all the spare width.
    layout->addWidget(m_picker, 1);
    layout->addWidget(m_btnOK);
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    app::SetWhiteBackground(this);
    app::SetDialogSize(this, 238, 49);
}

// The date is stored before accept(), which closes the dialog and ends exec() with Accepted.
void CGotoDayDialog::OnBnClickedOk() {
    m_date = m_picker->date();
    accept();
}

}  // namespace velmarq::ui
