#!/usr/bin/env bash
# Checks that every #include of the program runs along the layers of the source tree.
# Usage: tools/check-layers.sh [root]   (root defaults to the project's root)
# Prints each offending include with its file and line, and exits 1 if there is one.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# One row per folder: the folder, the project folders its files may include, the include prefixes
# it must not use even so, and whether it may include Qt. bench/, tests/ and fuzz/ may include
# anything and are not listed.
#   folder    may include                          never                                      Qt
rules=(
  "platform   platform                             -                                          no"
  "pst        pst,platform                         -                                          no"
  "store      store,pst                            pst/scan/,pst/detect/,pst/index/,pst/item/ no"
  "engine     engine,pst,store,platform            -                                          no"
  "res        res                                  -                                          yes"
  "app        app,engine,pst,store,platform,res    -                                          yes"
  "ui         ui,app,engine,pst,store,platform,res -                                          yes"
  "update     update,app,platform,res              -                                          yes"
)
# The composition root fills the window registry, so it alone reaches past app/.
composition_root="app/shell/main.cpp"

# The subfolders of a folder, lowest first: a file in one may include its own subfolder and those
# before it, never one after it. The folder's own files (the engine object, the window registry)
# sit above every subfolder and may include any; no subfolder includes them.
#   folder    subfolders, lowest first
orders=(
  "engine     core write files preview load save"
  "app        jobs common filing windows scan preview find save log shell"
  "ui         controls mail calendar views navigation previews find"
)
declare -A order_of
for row in "${orders[@]}"; do
  read -r folder subfolders <<<"$row"
  order_of[$folder]=" $subfolders "
done

# The place of a subfolder in its folder's order: the number of subfolders before it, or nothing
# when the order does not name it.
rank() {
  local before=${order_of[$1]%% "$2" *}
  [ "$before" = "${order_of[$1]}" ] && return
  local words=($before)
  echo "${#words[@]}"
}

# The subfolder of a path inside its top folder, or "." for a file of the top folder itself.
subfolder_of() {
  local rest=${1#*/}
  if [[ $rest == */* ]]; then echo "${rest%%/*}"; else echo "."; fi
}

quoted_include='#include[[:space:]]*"([^"]+)"'
qt_include='#include[[:space:]]*<Q[A-Za-z]*[/>]'

failed=0
report() {
  echo "$1: $2 ($3)"
  failed=1
}

for row in "${rules[@]}"; do
  read -r folder allowed never qt <<<"$row"
  [ -d "$folder" ] || continue
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    where="$file:$line"
    if [[ $text =~ $quoted_include ]]; then
      target=${BASH_REMATCH[1]}
      [[ $target == */* ]] || continue # a header beside the file
      top=${target%%/*}
      [ -d "$top" ] || continue # a library's own folder, such as gmime/
      [ "$file" = "$composition_root" ] && continue
      if [[ ",$allowed," != *",$top,"* ]]; then
        report "$where" "$text" "$folder/ may not include $top/"
        continue
      fi
      if [ "$top" = "$folder" ] && [ -n "${order_of[$folder]:-}" ]; then
        from=$(subfolder_of "$file")
        to=$(subfolder_of "$target")
        if [ "$from" != . ] && [ "$from" != "$to" ]; then
          from_rank=$(rank "$folder" "$from")
          to_rank=$(rank "$folder" "$to")
          if [ -z "$from_rank" ]; then
            report "$where" "$text" "$folder/$from/ is not in the order of $folder/"
          elif [ "$to" = . ]; then
            report "$where" "$text" "$folder/$from/ may not include the files of $folder/ itself"
          elif [ -z "$to_rank" ]; then
            report "$where" "$text" "$folder/$to/ is not in the order of $folder/"
          elif [ "$to_rank" -gt "$from_rank" ]; then
            report "$where" "$text" "$folder/$from/ may not include $folder/$to/, which is above it"
          fi
        fi
      fi
      if [ "$never" != "-" ]; then
        IFS=',' read -ra banned <<<"$never"
        for prefix in "${banned[@]}"; do
          if [[ $target == "$prefix"* ]]; then
            report "$where" "$text" "$folder/ may not include $prefix"
          fi
        done
      fi
    elif [ "$qt" = no ] && [[ $text =~ $qt_include ]]; then
      report "$where" "$text" "$folder/ may not include Qt"
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' --include='*.h' --include='*.cpp' "$folder" || true)
done

if [ "$failed" = 0 ]; then
  echo "layers: every include runs along the layers"
fi
exit "$failed"
