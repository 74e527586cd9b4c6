#include "res/eula_text.h"

#include <QFile>

#include <mutex>

// The resources live in a static library: naming their initialiser here makes the linker keep
// them, and registers them before the text is read.
static void InitialiseEulaResources() {
    Q_INIT_RESOURCE(eula);
}

namespace velmarq::res {

QByteArray EulaText() {
    static std::once_flag once;
    std::call_once(once, InitialiseEulaResources);
    QFile file(QStringLiteral(":/velmarq/eula.dat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace velmarq::res
