// The "Save as ..." commands of the lists' menus, each with the one-mail format it saves in.
#pragma once

#include "engine/core/save_job.h"

namespace velmarq::ui {

struct SaveCommand {
    int id;
    engine::SaveFormat format;
};
inline constexpr SaveCommand kSaveCommands[] = {
    {32817, engine::SAVE_ONE_MSG},  {32818, engine::SAVE_ONE_EML}, {32840, engine::SAVE_ONE_RTF},
    {32842, engine::SAVE_ONE_HTML}, {32844, engine::SAVE_ONE_PDF},
};

}  // namespace velmarq::ui
