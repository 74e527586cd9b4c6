/*
 * Asks for the destination folder of a save and, in its taller form, for the format, and leaves
 * the answers in the shared recovery state. They arrive there at different moments: the format
 * when the dialog is built and at each radio click, the output path only on OK, and the closed
 * mark in the close event. The single-mail dialog reuses all of this and leaves out the format
 * group.
 */
#include "app/save/change_destination_dlg.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/common/dialog_look.h"
#include "app/common/res_text.h"
#include "app/filing/recovery_state.h"
#include "app/save/save_dialog_parts.h"
#include "app/save/save_rules.h"
#include "engine/core/save_job.h"

namespace velmarq::app {
namespace {

constexpr int kDialogWidth = 343;
// The format group accounts for the 49 units between 124 and 75; the width stays the same.
constexpr int kDialogHeightWithFormats = 124;
constexpr int kDialogHeight = 75;
constexpr int kSelectDestination = 485;
constexpr int kClosedWithoutOk = 2;

// The format value serves as button id, as map key and as the value stored in the state.
struct FormatRadio {
    int format;
    const char* label;
};
constexpr FormatRadio kFormatRadios[] = {
    {engine::SAVE_ALL_PST, "PST"}, {engine::SAVE_ALL_MSG, "MSG"},   {engine::SAVE_ALL_EML, "EML"},
    {engine::SAVE_ALL_RTF, "RTF"}, {engine::SAVE_ALL_HTML, "HTML"}, {engine::SAVE_ALL_PDF, "PDF"},
};

}  // namespace

QString ChooseSaveFolder(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(
        parent, title, QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

CChangeDestinationPathDlg::CChangeDestinationPathDlg(RecoveryState& state,
                                                     ChooseFolderFn chooseFolder, QWidget* parent)
    : CChangeDestinationPathDlg(state, std::move(chooseFolder), true, parent) {}

CChangeDestinationPathDlg::CChangeDestinationPathDlg(RecoveryState& state,
                                                     ChooseFolderFn chooseFolder, bool withFormats,
                                                     QWidget* parent)
    : QDialog(parent), m_state(state), m_chooseFolder(std::move(chooseFolder)) {
    // Calling an empty std::function would throw at the first click on Browse.
    if (!m_chooseFolder)
        m_chooseFolder = ChooseSaveFolder;
    PrepareSaveDialog(this, true);
    const int margin = DialogMargin(this);
    auto* layout = SaveDialogColumn(this);

    if (withFormats) {
        auto* group = new QGroupBox(QStringLiteral("Save As"), this);
        auto* radios = new QHBoxLayout(group);
        auto* buttons = new QButtonGroup(this);
        for (const FormatRadio& radio : kFormatRadios) {
            auto* button = new QRadioButton(QString::fromLatin1(radio.label), group);
            buttons->addButton(button, radio.format);
            radios->addWidget(button);
            m_formats[radio.format] = button;
            // Each click sets the format at once: the dialog's answer lives in the state.
            connect(button, &QRadioButton::clicked, this,
                    [this, format = radio.format] { m_state.m_nSaveFormat = format; });
        }
        layout->addWidget(group);
        // Each opening starts at PST again, whatever the last save used. The state is set by hand
        // because setChecked() emits no clicked signal, so the radio's handler does not run here.
        m_state.m_nSaveFormat = engine::SAVE_ALL_PST;
        m_formats[engine::SAVE_ALL_PST]->setChecked(true);
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(margin);
    row->addWidget(new QLabel(QStringLiteral("Destination Path :"), this));
    m_destination = new QLineEdit(this);
    m_destination->setObjectName(QStringLiteral("destinationPath"));
    m_destination->setReadOnly(true);
    // Paths in the state are UTF-8 strings; toStdString() on OK is the way back.
    m_destination->setText(QString::fromStdString(DestinationFolderText(m_state.m_strOutputPath)));
    row->addWidget(m_destination, 1);
    m_browse = MakeSaveDialogButton(QStringLiteral("Browse"), this);
    row->addWidget(m_browse);
    layout->addLayout(row);

    m_ok = MakeSaveDialogButton(QStringLiteral("OK"), this);
    layout->addStretch(1);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBnClickedBrowse(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });

    SetDialogSize(this, kDialogWidth, withFormats ? kDialogHeightWithFormats : kDialogHeight);
}

QRadioButton* CChangeDestinationPathDlg::formatButton(int format) const {
    // A lookup with [] would insert a null entry for an unknown format, and does not compile in a
    // const method.
    const auto found = m_formats.find(format);
    return found == m_formats.end() ? nullptr : found->second;
}

void CChangeDestinationPathDlg::OnBnClickedBrowse() {
    const QString folder = m_chooseFolder(this, ResText(kSelectDestination));
    // A cancelled browser returns an empty text, and the folder shown before stays. The state is
    // untouched until OK.
    if (!folder.isEmpty())
        m_destination->setText(folder);
}

void CChangeDestinationPathDlg::OnBnClickedOk() {
    const QString text = m_destination->text();
    // An empty field keeps the path of the last save.
    if (!text.isEmpty())
        m_state.m_strOutputPath = SaveOutputPath(text.toStdString(), m_state.m_strSourceBaseName,
                                                 m_state.m_szRepairedWord);
    accept();
}

// Accepting a dialog does not deliver a close event here, so OK leaves m_nDialogResult as it was.
// The mark is set before the base handler, which rejects the dialog.
void CChangeDestinationPathDlg::closeEvent(QCloseEvent* event) {
    m_state.m_nDialogResult = kClosedWithoutOk;
    QDialog::closeEvent(event);
}

// Passing false means that m_nSaveFormat is left alone and formatButton() finds nothing for any
// format.
CChangeDestPathDlg::CChangeDestPathDlg(RecoveryState& state, ChooseFolderFn chooseFolder,
                                       QWidget* parent)
    : CChangeDestinationPathDlg(state, std::move(chooseFolder), false, parent) {}

}  // namespace velmarq::app
