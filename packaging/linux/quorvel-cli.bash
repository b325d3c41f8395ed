# Bash completion for quorvel-cli: its options, the formats of --format, the rules of --names, a file for
# --aria2-secret-file and a folder for --dir. Installed as
# /usr/share/bash-completion/completions/quorvel-cli, where bash-completion loads it on first use.

_quorvel_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # Bash splits "--format=js" at the "=": the words are then "--format", "=" and "js".
    if [[ $cur == "=" ]]; then
        cur=""
    elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    COMPREPLY=()
    case $prev in
        --format)
            mapfile -t COMPREPLY < <(compgen -W 'text json aria2 curl' -- "$cur")
            return
            ;;
        --names)
            mapfile -t COMPREPLY < <(compgen -W 'windows posix' -- "$cur")
            return
            ;;
        --aria2-secret-file)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        --dir)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            return
            ;;
        --aria2 | --aria2-secret | --aria2-option | --code | --user-agent | --retry | --retry-wait | \
            --select | --relink)
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--format --json --user-agent --follow --retry --retry-wait
            --code --list --select --names --aria2 --aria2-secret-file --aria2-secret --aria2-option
            --dir --wait --relink --help --version' -- "$cur")
    fi
}
complete -F _quorvel_cli quorvel-cli
