#!/usr/bin/env bash
# Checks a Debian package of the host as a distribution would: its desktop
# entry, its AppStream metainfo (without network) and the package itself.
# Errors fail; lintian's warnings are shown and let pass.
set -euo pipefail
package=${1:?usage: check-package.sh PACKAGE.deb}
root=$(mktemp -d /tmp/helmark-package.XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root"

echo "desktop-file-validate:"
desktop-file-validate "$root"/usr/share/applications/*.desktop
echo "appstreamcli validate:"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
echo "lintian:"
# lintian warns once that it runs as root; that line is no finding.
lintian --fail-on error "$package" 2> >(grep -v '^running with root privileges is not recommended!$' >&2)
