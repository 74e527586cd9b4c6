// The document: only the date range chosen in the date navigator, which the calendar view reads.
#pragma once

#include <QObject>

#include <optional>

namespace velmarq::app {

class CVelmarqDoc : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // Dates as days since 30 December 1899 (fractions are the time of day); none when invalid.
    std::optional<double> m_dateRangeStart = 0.0;
    std::optional<double> m_dateRangeEnd = 0.0;

    // Sets both ends and tells the views.
    void SetDateRange(std::optional<double> start, std::optional<double> end);

  signals:
    void changed();
};

}  // namespace velmarq::app
