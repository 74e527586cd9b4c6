/*
 * Lays a strip of text fields under a header's sections and reports each change of text with its
 * section number. The header asks for one field's height more, and a bottom viewport margin keeps
 * the strip clear of the sections. Header signals, geometry updates and paints all lead to
 * PlaceFields, which moves, shows or hides the fields. m_sections and m_fields run in parallel, so
 * one index serves both.
 */
#include "ui/mail/filter_bar.h"

#include "ui/controls/my_grid_filter_edit.h"

namespace velmarq::ui {

CFilterBarHeader::CFilterBarHeader(std::vector<int> sections, const QString& prompt,
                                   QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_sections(std::move(sections)) {
    for (const int section : m_sections) {
        // The header itself is the parent, not its viewport: the strip lies outside the viewport,
        // which would clip the field.
        auto* field = new CMyGridFilterEdit(this);
        field->setPlaceholderText(prompt);
        field->setFrame(true);
        connect(field, &QLineEdit::textChanged, this,
                [this, section](const QString& text) { emit filterChanged(section, text); });
        m_fields.push_back(field);
    }
    // The sections are drawn above the bar; the fields lie in the strip below them.
    setViewportMargins(0, 0, 0, BarHeight());
    connect(this, &QHeaderView::sectionResized, this, &CFilterBarHeader::PlaceFields);
    connect(this, &QHeaderView::sectionMoved, this, &CFilterBarHeader::PlaceFields);
    connect(this, &QHeaderView::sectionCountChanged, this, &CFilterBarHeader::PlaceFields);
    connect(this, &QHeaderView::geometriesChanged, this, &CFilterBarHeader::PlaceFields);
}

CMyGridFilterEdit* CFilterBarHeader::FilterField(int section) const {
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i] == section)
            return m_fields[i];
    }
    return nullptr;
}

void CFilterBarHeader::ClearFilters() {
    for (CMyGridFilterEdit* field : m_fields)
        field->clear();
}

int CFilterBarHeader::BarHeight() const {
    return m_fields.empty() ? 0 : m_fields.front()->sizeHint().height();
}

QSize CFilterBarHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setHeight(size.height() + BarHeight());
    return size;
}

void CFilterBarHeader::updateGeometries() {
    QHeaderView::updateGeometries();
    // Runs after the base class, so that the fields follow the geometry it has just set.
    PlaceFields();
}

void CFilterBarHeader::paintEvent(QPaintEvent* event) {
    // A scroll of the list moves the sections without telling of it; the drawing that follows
    // brings the fields along.
    PlaceFields();
    QHeaderView::paintEvent(event);
}

void CFilterBarHeader::PlaceFields() {
    // Field positions are in header coordinates. QRect::bottom() is the last row inside: a
    // viewport at y 0 with height 24 gives 23, so the strip starts at 24.
    const int top = viewport()->geometry().bottom() + 1;
    const int height = BarHeight();
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        CMyGridFilterEdit* field = m_fields[i];
        const int section = m_sections[i];
        // The range test comes first, so a section the model lacks is not looked up; its field
        // stays hidden until the section appears.
        if (section >= count() || isSectionHidden(section)) {
            if (!field->isHidden())
                field->hide();
            continue;
        }
        const QRect place(viewport()->x() + sectionViewportPosition(section), top,
                          sectionSize(section), height);
        // This runs on every paint, so a field already in place is left alone to avoid needless
        // move events and repaints.
        if (field->geometry() != place)
            field->setGeometry(place);
        if (field->isHidden())
            field->show();
    }
}

}  // namespace velmarq::ui
