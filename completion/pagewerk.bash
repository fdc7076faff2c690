# bash completion for pagewerk: the command words, each command's options,
# the values of the options that take one of a few, and file names where a
# command takes files. `make install` puts it where bash-completion looks
# (share/bash-completion/completions/pagewerk below the prefix).

_pagewerk() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W "convert print send reset status --help --version" -- "$cur"))
    return 0
  fi
  local command=${COMP_WORDS[1]} options
  case $command in
    convert) options="-s --style -o --output --encoding -h --help" ;;
    print) options="-s --style --encoding --port --wait -h --help" ;;
    send) options="--pdf --port --wait -h --help" ;;
    reset | status) options="--port --wait -h --help" ;;
    *) return 0 ;;
  esac
  case $prev in
    -s | --style)
      COMPREPLY=($(compgen -W "1 2 3 4 5 6" -- "$cur"))
      return 0
      ;;
    --encoding)
      COMPREPLY=($(compgen -W "bytes utf-8 cp437 latin1 cp1252" -- "$cur"))
      return 0
      ;;
    --pdf)
      COMPREPLY=($(compgen -W "level2 level1 raw" -- "$cur"))
      return 0
      ;;
    --wait) return 0 ;;
    -o | --output | --port)
      compopt -o filenames 2> /dev/null
      COMPREPLY=($(compgen -f -- "$cur"))
      return 0
      ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return 0
  fi
  case $command in
    convert | print | send)
      compopt -o filenames 2> /dev/null
      COMPREPLY=($(compgen -f -- "$cur"))
      ;;
  esac
  return 0
}
complete -F _pagewerk pagewerk
