// A list's column header with a filter bar under it: one filter field under each of the chosen
// sections, kept under its section when sections are resized, moved or scrolled. Put on any list
// with QTreeView::setHeader; the list filters its rows by what the fields hold.
#pragma once

#include <QHeaderView>

#include <vector>

namespace velmarq::ui {

class CMyGridFilterEdit;

class CFilterBarHeader final : public QHeaderView {
    Q_OBJECT
  public:
    // Fields under the sections (logical indexes), each showing the prompt while empty.
    CFilterBarHeader(std::vector<int> sections, const QString& prompt, QWidget* parent = nullptr);

    // The field under that section, or null.
    CMyGridFilterEdit* FilterField(int section) const;
    const std::vector<int>& FilterSections() const { return m_sections; }
    // Empties every field (each empty field tells of its change).
    void ClearFilters();

    QSize sizeHint() const override;

  signals:
    // The text of the field under that section changed.
    void filterChanged(int section, const QString& text);

  protected:
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void PlaceFields();
    int BarHeight() const;

    std::vector<int> m_sections;
    std::vector<CMyGridFilterEdit*> m_fields;
};

}  // namespace velmarq::ui
