#include "app/shell/velmarq_doc.h"

namespace velmarq::app {

void CVelmarqDoc::SetDateRange(std::optional<double> start, std::optional<double> end) {
    m_dateRangeStart = start;
    m_dateRangeEnd = end;
    emit changed();
}

}  // namespace velmarq::app
