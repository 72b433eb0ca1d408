# bash completion for kdvl-cli: commands, their words and options, read from
# "kdvl-cli --help" so they follow the program.
_kdvl_cli() {
    local cur prev words cword
    _init_completion || return

    if [[ $prev == --home ]]; then
        _filedir -d
        return
    fi
    local ajuda
    ajuda=$("${words[0]}" --help 2>/dev/null)

    # The command is the first word that is no option (--home takes a folder).
    local i comando="" posicao=0
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --home) ((i++)) ;;
            -*) ;;
            *) comando=${words[i]}; posicao=$i; break ;;
        esac
    done

    if [[ -z $comando ]]; then
        local comandos
        comandos=$(awk '/^  [a-z]/ { print $1 }' <<<"$ajuda")
        COMPREPLY=($(compgen -W "$comandos --home --help" -- "$cur"))
        return
    fi

    # The command's usage line: its options, and the lowercase words
    # (subcommands such as "collection open") right after the command.
    local uso
    uso=$(awk -v c="$comando" '/^  [a-z]/ && $1 == c { $1 = ""; print; exit }' <<<"$ajuda")
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(grep -o -- '--[a-z][a-z-]*' <<<"$uso" | sort -u)" -- "$cur"))
        return
    fi
    if ((cword == posicao + 1)); then
        local palavras
        palavras=$(tr ' |[]' '\n\n\n\n' <<<"$uso" | grep -x '[a-z][a-z-]*' | sort -u)
        if [[ -n $palavras ]]; then
            COMPREPLY=($(compgen -W "$palavras" -- "$cur"))
            [[ ${#COMPREPLY[@]} -gt 0 ]] && return
        fi
    fi
    _filedir
}
complete -F _kdvl_cli kdvl-cli
