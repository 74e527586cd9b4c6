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
mkdir -p "$tree"/{platform,pst/ndb,store,engine,res,app,ui,update}
echo '#include "pst/ndb/layout.h"' >"$tree/store/fine.cpp"
echo '#include "ui/mail_list.h"' >"$tree/app/main.cpp"
echo '#include <QWidget>' >"$tree/ui/fine.cpp"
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
)
for breach in "${breaches[@]}"; do
  IFS='|' read -r file line expected <<<"$breach"
  cp -r "$tree" "$tree.case"
  echo "$line" >>"$tree.case/$file"
  if out=$("$script" "$tree.case"); then
    echo "planted '$line' in $file passed the check"; fail=1
  elif [[ $out != *"$expected"* ]]; then
    echo "planted '$line' in $file: report did not name '$expected':"; echo "$out"; fail=1
  fi
  rm -rf "$tree.case"
done
exit "$fail"
