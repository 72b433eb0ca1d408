#!/bin/sh
# Writes the kdvl-cli(1) manual page to standard output from "kdvl-cli --help",
# so the page lists exactly the commands the program has.
# Usage: manual-kdvl-cli.sh KDVL-CLI VERSION
set -eu
cli=$1
versao=$2
# The build tree has no program folder: --help reads none.
"$cli" --help | awk -v versao="$versao" '
# Escapes for troff: backslashes, a leading dot or quote, and hyphens as minus
# signs (options stay copyable).
function troff(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    if (s ~ /^[.\047]/) s = "\\&" s
    return s
}
BEGIN {
    print "\047\\\" -*- coding: UTF-8 -*-"
    print ".TH KDVL\\-CLI 1 \"\" \"KDVL " versao "\" \"Comandos do usuário\""
    print ".SH NOME"
    print "kdvl\\-cli \\- o KDVL Eletrônica pela linha de comando"
    print ".SH SINOPSE"
    print ".B kdvl\\-cli"
    print "[\\fB\\-\\-home\\fR \\fIPASTA\\fR] \\fICOMANDO\\fR [\\fIARGUMENTOS\\fR]"
    print ".br"
    print ".B kdvl\\-cli \\-\\-help"
    print ".SH DESCRIÇÃO"
    print "Faz pela linha de comando as operações do programa KDVL Eletrônica sobre"
    print "o cadastro da pasta do programa."
    secao = 0
}
/^Uso:/ { next }
/^Comandos:/ { print ".SH COMANDOS"; secao = 1; next }
secao == 0 && NF { print ".PP"; print troff($0); next }
secao == 1 && /^  [^ ]/ { sub(/^  /, ""); sub(/ +$/, ""); print ".TP"; print "\\fB" troff($0) "\\fR"; next }
secao == 1 && /^      / { sub(/^ +/, ""); print troff($0); next }
secao == 1 && NF { print ".PP"; print troff($0); next }
END {
    print ".SH AMBIENTE"
    print ".TP"
    print ".B KDVL_HOME"
    print "A pasta do programa (cadastro, PSMN.ini, pastas de troca). Sem ela e sem"
    print "\\fB\\-\\-home\\fR, o programa instalado usa \\fI~/.local/share/KDVL\\fR"
    print "(ou \\fI$XDG_DATA_HOME/KDVL\\fR)."
    print ".SH ARQUIVOS"
    print ".TP"
    print ".I ~/.local/share/KDVL"
    print "A pasta do programa de cada usuário; \\fBkdvl\\-cli init\\fR a cria."
    print ".SH SAÍDA"
    print "Cada comando descreve as suas. Em geral: 0 quando o comando terminou, 1 quando"
    print "foi recusado, 2 quando os argumentos estão errados, 130 ou 143 quando"
    print "interrompido por Ctrl\\-C ou SIGTERM."
}'
