#!/usr/bin/env bash
# The layer check passes on the project and fails, naming file and include, on each planted breach.
set -uo pipefail
script="$1/tools/check-layers.sh"
project="$1"
fail=0

if ! out=$("$script" "$project"); then
  echo "the project breaks a layer rule:"; echo "$out"; fail=1
fi

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{platform,pst/ndb,store,engine/{core,save},res,app/{jobs,shell},ui/{controls,find},update}
echo '#include "pst/ndb/layout.h"' >"$tree/store/fine.cpp"
echo '#include "ui/mail_list.h"' >"$tree/app/shell/main.cpp"
echo '#include <QWidget>' >"$tree/ui/fine.cpp"
# Down the order of the subfolders, and from a folder's own files into any subfolder.
echo '#include "engine/core/engine_sink.h"' >"$tree/engine/save/save_walk.cpp"
echo '#include "engine/save/save_walk.h"' >"$tree/engine/recovery_engine.cpp"
echo '#include "app/jobs/job_runner.h"' >"$tree/app/shell/main_frame.cpp"
echo '#include "ui/controls/list_icons.h"' >"$tree/ui/find/find_message_dlg.cpp"
if ! out=$("$script" "$tree"); then
  echo "a tree that keeps every rule was refused:"; echo "$out"; fail=1
fi

# file | line planted | what the report must name
breaches=(
  'pst/ndb/page.h|#include "engine/tree_load.h"|pst/ndb/page.h:1: #include "engine/tree_load.h"'
  'store/writer.cpp|#include "pst/scan/scan_pass.h"|store/ may not include pst/scan/'
  'engine/walk.cpp|#include <QString>|engine/ may not include Qt'
  'platform/file.cpp|#include <QtCore/QFile>|platform/ may not include Qt'
  'app/frame.cpp|#include "ui/mail_view.h"|app/ may not include ui/'
  'app/frame.cpp|#include "update/update_wizard.h"|app/ may not include update/'
  'engine/save.cpp|#include "app/state.h"|engine/ may not include app/'
  'res/strings.cpp|#include "engine/x.h"|res/ may not include engine/'
  'engine/core/records.h|#include "engine/save/save_walk.h"|engine/core/records.h:1: #include "engine/save/save_walk.h" (engine/core/ may not include engine/save/, which is above it)'
  'app/jobs/job_runner.cpp|#include "app/shell/main_frame.h"|app/jobs/job_runner.cpp:1: #include "app/shell/main_frame.h" (app/jobs/ may not include app/shell/, which is above it)'
  'ui/controls/list_icons.cpp|#include "ui/find/find_message_dlg.h"|ui/controls/ may not include ui/find/, which is above it'
  'engine/core/job.cpp|#include "engine/recovery_engine.h"|engine/core/ may not include the files of engine/ itself'
  'engine/stray/walk.cpp|#include "engine/core/engine_sink.h"|engine/stray/ is not in the order of engine/'
  'engine/save/save_walk.cpp|#include "engine/stray/walk.h"|engine/stray/ is not in the order of engine/'
  'app/main.cpp|#include "ui/frame_windows.h"|app/ may not include ui/'
)
for breach in "${breaches[@]}"; do
  IFS='|' read -r file line expected <<<"$breach"
  cp -r "$tree" "$tree.case"
  mkdir -p "$(dirname "$tree.case/$file")"
  echo "$line" >>"$tree.case/$file"
  if out=$("$script" "$tree.case"); then
    echo "planted '$line' in $file passed the check"; fail=1
  elif [[ $out != *"$expected"* ]]; then
    echo "planted '$line' in $file: report did not name '$expected':"; echo "$out"; fail=1
  fi
  rm -rf "$tree.case"
done
exit "$fail"
