// The licence agreement built into the program, as the bytes of its text.
#pragma once

#include <QByteArray>

namespace velmarq::res {

// Empty when the resource is missing.
QByteArray EulaText();

}  // namespace velmarq::res
