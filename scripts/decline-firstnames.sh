#!/bin/bash
# Regenerates the library's list of first names (declension/src/firstnames.inc)
# and the notices of the name lists it is made from
# (declension/DeklinUC-THIRD-PARTY-NOTICES.txt, installed beside the library)
# from the npm packages at the versions named here. Needs npm and node.
#
#   scripts/decline-firstnames.sh [PACKAGES_DIR]
#
# The packages are unpacked into a temporary folder, or into PACKAGES_DIR,
# which then keeps them for scripts/decline-compare.sh.
set -euo pipefail
RUSSIAN_NAME=russian_name@2.0.1
FAKER=@faker-js/faker@10.6.0
# The locales of faker whose first names are Cyrillic.
FAKER_LOCALES="ru uk az hy"

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
  mkdir -p "$1"
  work=$(cd "$1" && pwd)
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
cd "$work"
rm -rf russian_name faker download
mkdir download
(cd download && npm pack --silent "$RUSSIAN_NAME" "$FAKER" > /dev/null)
mkdir russian_name faker
tar xzf download/russian_name-*.tgz -C russian_name --strip-components=1
tar xzf download/faker-js-faker-*.tgz -C faker --strip-components=1
rm -rf download

# Every string array of faker's person definitions, as "key<TAB>value"
# lines (first_name.male, first_name.female, last_name.male, ...).
cat > dump-faker.mjs <<'EOF'
const [dir, ...locales] = process.argv.slice(2);
const out = [];
for (const locale of locales) {
  const { faker } = await import(`${dir}/dist/locale/${locale}.js`);
  for (const [key, value] of Object.entries(faker.rawDefinitions.person)) {
    const arrays = Array.isArray(value) ? { "": value } : value;
    for (const [sub, list] of Object.entries(arrays ?? {}))
      if (Array.isArray(list))
        for (const item of list)
          if (typeof item === "string")
            out.push((sub ? `${key}.${sub}` : key) + "\t" + item);
  }
}
process.stdout.write(out.join("\n") + "\n");
EOF
# shellcheck disable=SC2086
node dump-faker.mjs "$work/faker" $FAKER_LOCALES > faker-persons.tsv
rm dump-faker.mjs

python3 "$root/scripts/decline-firstnames.py" "$work" \
  "$root/declension/src/firstnames.inc" \
  "$root/declension/DeklinUC-THIRD-PARTY-NOTICES.txt" "$FAKER_LOCALES"
