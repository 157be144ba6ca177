#!/usr/bin/env bash
# Makes a throw-away certificate authority and the local platform's server certificates, for playing
# and for the tests; nothing made here is ever committed. Usage: make_test_certificates.sh OUTDIR
#   ca.pem                       the authority the game is told to trust (the http.caFile setting)
#   authorities/                 ca.pem alone, named by its subject hash: a CA folder that trusts it
#   server.pem, server.key       127.0.0.1 and localhost, signed by it
#   wrong-host.pem, .key         signed by it, for another host name only
#   expired.pem, .key            signed by it, for 127.0.0.1 and localhost, expired in 2020
#   unknown.pem, .key            for 127.0.0.1 and localhost, signed by an authority nobody trusts
set -euo pipefail
out=${1:?usage: make_test_certificates.sh OUTDIR}
mkdir -p "$out"
cd "$out"
umask 077

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }

authority() { # NAME SUBJECT
    key "$1.key"
    openssl req -x509 -new -key "$1.key" -subj "$2" -days 30 -sha256 -out "$1.pem" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
}

# NAME AUTHORITY SAN START END (dates as YYYYMMDDHHMMSSZ, or empty for now and 30 days)
server() {
    key "$1.key"
    openssl req -new -key "$1.key" -subj "/CN=$1" -out "$1.csr"
    cat >"$1.ext" <<EXT
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=$3
EXT
    local db="$1.db"
    mkdir -p "$db"
    : >"$db/index.txt"
    cat >"$db/ca.cnf" <<CNF
[ca]
default_ca = local
[local]
database = $db/index.txt
new_certs_dir = $db
serial = $db/serial
default_md = sha256
policy = any
copy_extensions = none
unique_subject = no
[any]
commonName = supplied
CNF
    openssl rand -hex 8 >"$db/serial"
    local dates=(-days 30)
    [ -n "$4" ] && dates=(-startdate "$4" -enddate "$5")
    openssl ca -batch -notext -config "$db/ca.cnf" -cert "$2.pem" -keyfile "$2.key" \
        "${dates[@]}" -extfile "$1.ext" -in "$1.csr" -out "$1.pem" 2>/dev/null
    rm -rf "$db" "$1.csr" "$1.ext"
}

authority ca "/CN=Tessarin local test authority"
authority stranger "/CN=An authority nobody trusts"
server server ca "DNS:localhost,IP:127.0.0.1" "" ""
server wrong-host ca "DNS:wrong.example" "" ""
server expired ca "DNS:localhost,IP:127.0.0.1" 20200101000000Z 20200102000000Z
server unknown stranger "DNS:localhost,IP:127.0.0.1" "" ""
rm -f stranger.key stranger.pem ca.key
mkdir -p authorities
cp ca.pem authorities/
openssl rehash authorities
