/*
 * Gives the program's version as a fixed text, "5.0".
 */
#include "app/app_identity.h"

namespace velmarq::app {

const char* ProgramVersion() {
    return "5.0";
}

}  // namespace velmarq::app
