# bash completion for bowmend-cli
_bowmend_cli() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    case $prev in
        --class)
            mapfile -t COMPREPLY < <(compgen -W "250m 500m 1km 2km 4km auto detect" -- "$cur")
            return ;;
        --phase)
            mapfile -t COMPREPLY < <(compgen -W "$(seq 0 39) detect" -- "$cur")
            return ;;
        -j|--jobs)
            mapfile -t COMPREPLY < <(compgen -W "1 2 3 4 6 8 12 16" -- "$cur")
            return ;;
        -of|--format)
            mapfile -t COMPREPLY < <(compgen -W "GTiff COG PNG netCDF BMP JPEG" -- "$cur")
            return ;;
        -co|--creation-option)
            mapfile -t COMPREPLY < <(compgen -W "COMPRESS= PREDICTOR= TILED= BLOCKXSIZE=
                BLOCKYSIZE= ZLEVEL= BIGTIFF= INTERLEAVE= NUM_THREADS=" -- "$cur")
            compopt -o nospace 2>/dev/null
            return ;;
        -b|--band)
            mapfile -t COMPREPLY < <(compgen -W "$(seq 1 16)" -- "$cur")
            return ;;
        -o|--output|--files-from)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "--class --phase --detect --geometry --preview --nearest -o
            --output -of --format -co --creation-option -b --band -j --jobs --files-from -q
            --quiet -v --verbose --help --version" -- "$cur")
        return
    fi
    # Folders to walk into, and the image files the program reads.
    compopt -o filenames 2>/dev/null
    local name
    COMPREPLY=()
    while IFS= read -r name; do
        if [[ -d $name ]] || [[ ${name,,} =~ \.(bmp|jpe?g|tiff?|png|hdf|h5|he5|nc)$ ]]; then
            COMPREPLY+=("$name")
        fi
    done < <(compgen -f -- "$cur")
}
complete -F _bowmend_cli bowmend-cli
