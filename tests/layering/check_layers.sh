#!/usr/bin/env bash
# check_layers.sh: the dependency rules of the tree, checked on the sources.
#   platform/ never includes lib/, programs/ or tools/;
#   platform/memory (the real-mode memory map) includes no other layer, and
#   platform/ems reaches the memory map only, never platform/video;
#   lib/system never includes lib/ui, lib/data or lib/print;
#   lib/data never includes lib/ui or lib/print;
#   lib/print never includes lib/ui (the screen installs its dialogs);
#   platform/dos never includes platform/ports (ports installs the
#   device services into dos) or platform/btrieve (which links dos, and
#   installs its journal judge into it);
#   lib/ never includes programs/ or tools/;
#   no program includes another program's files (each folder of programs/,
#   and each of programs/small/, is one program);
#   tools/ never includes programs/ (what a tool shares with a program
#   lives in lib/);
#   <ncurses.h>, <sqlite3.h> and <sys/xattr.h> appear only in .cpp files
#   under platform/.
set -u
top=${1:?source dir}
cd "$top" || exit 2
fail=0
report() { echo "layering: $1"; fail=1; }

while IFS= read -r hit; do report "platform includes a higher layer: $hit"; done < <(
  grep -rnE '#include +"(lib|programs|tools)/' platform 2>/dev/null)
while IFS= read -r hit; do report "platform/memory includes another layer: $hit"; done < <(
  grep -rnE '#include +"(platform|lib|programs)/' platform/memory 2>/dev/null |
    grep -vE '#include +"platform/memory/')
while IFS= read -r hit; do report "platform/ems includes platform/video: $hit"; done < <(
  grep -rnE '#include +"platform/video/' platform/ems 2>/dev/null)
while IFS= read -r hit; do report "lib/system includes a higher layer: $hit"; done < <(
  grep -rnE '#include +"lib/(ui|data|print)/' lib/system 2>/dev/null)
while IFS= read -r hit; do report "lib/data includes a higher layer: $hit"; done < <(
  grep -rnE '#include +"lib/(ui|print)/' lib/data 2>/dev/null)
while IFS= read -r hit; do report "lib/print includes lib/ui: $hit"; done < <(
  grep -rnE '#include +"lib/ui/' lib/print 2>/dev/null)
while IFS= read -r hit; do report "lib includes programs/ or tools/: $hit"; done < <(
  grep -rnE '#include +"(programs|tools)/' lib 2>/dev/null)
while IFS= read -r hit; do report "tools includes programs/: $hit"; done < <(
  grep -rnE '#include +"programs/' tools 2>/dev/null)
# A program's folder: programs/<name>, or programs/small/<name>.
for prog in programs/*/ programs/small/*/; do
  prog=${prog%/}
  [ "$prog" = programs/small ] && continue
  while IFS= read -r hit; do report "a program includes another program: $hit"; done < <(
    grep -rnE '#include +"programs/' "$prog" 2>/dev/null | grep -vE "#include +\"$prog/")
done
while IFS= read -r hit; do report "platform/dos includes platform/ports: $hit"; done < <(
  grep -rnE '#include +"platform/ports/' platform/dos 2>/dev/null)
while IFS= read -r hit; do report "platform/dos includes platform/btrieve: $hit"; done < <(
  grep -rnE '#include +"platform/btrieve/' platform/dos 2>/dev/null)
while IFS= read -r hit; do report "host library header outside a platform .cpp: $hit"; done < <(
  grep -rnE '#include +[<"](ncurses|ncursesw/ncurses|curses|sqlite3|sys/xattr)\.h[>"]' \
    lib programs tools platform --include='*.h' --include='*.hpp' --include='*.cpp' 2>/dev/null |
    grep -vE '^platform/[^:]+\.cpp:')
exit $fail
