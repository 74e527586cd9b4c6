// The time to show a very large mail body: a 10 MB HTML body in the HTML view and a 10 MB text
// body in the text views, from the call that hands the body over to the first paint. Needs a
// QApplication.
#pragma once

#include <ostream>

namespace velmarq::bench {

void ReportBodyShowTimes(std::ostream& out);

}  // namespace velmarq::bench
