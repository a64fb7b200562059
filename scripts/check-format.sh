#!/usr/bin/env bash
# Format and lint checks of the tree: the host's C++ (clang-format), the
# shell, tests, bench and demo (Prettier, ESLint). With --fix, formats instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t cpp < <(git ls-files 'host/*.cpp' 'host/*.hpp' 'bench/*.c')
prettier_files=('shell/**/*.{ts,tsx,css}' 'tests/**/*.mjs' 'bench/**/*.mjs' 'demo/**/*.{mjs,js,html,css}' 'scripts/**/*.mjs' '*.ts' '*.mjs')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${cpp[@]}"
  npx prettier --log-level warn --write "${prettier_files[@]}"
  exit 0
fi
clang-format --dry-run -Werror "${cpp[@]}"
npx prettier --log-level warn --check "${prettier_files[@]}"
npx eslint --max-warnings 0 .
