#include "app/common/app_identity.h"

namespace velmarq::app {

// The build gives the project's version; its missing parts count as 0, as an installer writes it.
const char* ProgramVersion() {
    return VELMARQ_PROGRAM_VERSION;
}

}  // namespace velmarq::app
