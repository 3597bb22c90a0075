#!/usr/bin/env bash
# The built LV2 bundle describes the plug-in as a parametric equaliser under the project's licence, by a
# maker with a web site and a support address, and hosts' tools see it so. Every file of the bundle
# parses, holds no empty address and declares nothing deprecated. (The ports and their defaults are the
# lilv host test's.)
# Usage: lv2_metadata.sh <folder holding the .lv2 bundle> <plug-in URI> <maker's site>
set -euo pipefail

bundle_folder=$(realpath "$1")
uri=$2
site=$3
dsp=$(find "$bundle_folder" -maxdepth 2 -name dsp.ttl -path '*.lv2/*' | head -n 1)
[ -n "$dsp" ] || { echo "no dsp.ttl under $bundle_folder"; exit 1; }

triples=$(sordi -i turtle -o ntriples "$dsp")
status=0
expect_triple() {
    if ! grep -qF "$1" <<<"$triples"; then
        echo "missing: $1"
        status=1
    fi
}

lv2=http://lv2plug.in/ns/lv2core#
expect_triple "<$uri> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <${lv2}ParaEQPlugin> ."
expect_triple "<$uri> <http://usefulinc.com/ns/doap#license> <http://opensource.org/licenses/GPL-3.0> ."
expect_triple "<http://xmlns.com/foaf/0.1/homepage> <$site> ."
expect_triple "<http://xmlns.com/foaf/0.1/mbox> <mailto:"

for ttl in "$(dirname "$dsp")"/*.ttl; do
    sordi -i turtle -o ntriples "$ttl" >/dev/null || { echo "$ttl does not parse"; status=1; }
    if grep -n '<>' "$ttl"; then
        echo "$ttl holds an empty address"
        status=1
    fi
    if grep -n 'ui:resize\b' "$ttl"; then
        echo "$ttl declares the deprecated ui:resize"
        status=1
    fi
done

classes=$(grep -c "<$uri> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type>" <<<"$triples")
[ "$classes" -eq 2 ] || { echo "expected the classes lv2:Plugin and lv2:ParaEQPlugin, found $classes"; status=1; }

# What a host's tools show: the class by its label, the licence.
# The classes are defined in the LV2 core specification, installed with the system's LV2 data.
info=$(LV2_PATH="$bundle_folder:/usr/local/lib/lv2:/usr/lib/lv2" lv2info "$uri")
grep -q "^\s*Class:\s*Parametric" <<<"$info" || { echo "lv2info shows: $(grep Class <<<"$info")"; status=1; }

exit $status
