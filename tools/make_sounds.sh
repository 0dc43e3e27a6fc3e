#!/usr/bin/env bash
# Synthesises the five interface sounds with sox and writes them as OGG Vorbis
# clips into the UI sound pack. The clips are committed, so building and
# playing need no sound tools; run this again only after changing a recipe.
# Needs: sox and libsox-fmt-all (apt-get install -y sox libsox-fmt-all).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/assets/quillon/quillon_ui-pack/Sounds"
mkdir -p "$out"
command -v sox >/dev/null || { echo "make_sounds.sh: sox is missing (apt-get install -y sox libsox-fmt-all)" >&2; exit 1; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
RATE=44100
# -R: repeatable noise, so the same recipe gives the same file every run.
sx() { sox -R -V1 "$@"; }

# tone FILE LENGTH DECAY SYNTH-ARGS... : a tone with a 2 ms attack that decays
# to silence over its whole length (a struck, not a held, sound). DECAY is a
# sox fade shape: l dies away at once (clicks), t rings on (bells).
tone() {
  local file="$1" len="$2" decay="$3"; shift 3
  sx -n -r $RATE -c 1 -b 16 "$tmp/$file" synth "$len" "$@" fade q 0.002 fade "$decay" 0 "$len" "$len"
}

# silence FILE LENGTH
silence() { sx -n -r $RATE -c 1 -b 16 "$tmp/$1" trim 0 "$2"; }

# finish NAME INPUT PEAK: normalise to PEAK dBFS, add a few milliseconds of
# tail and encode. The peaks differ so that the clips sound about equally loud:
# the dense buzz of the error needs far less peak than a thin click.
finish() {
  local name="$1" in="$2" peak="${3:--3}"
  sx "$tmp/$in" -C 5 "$out/$name" gain -n "$peak" pad 0 0.01
  printf '%-14s %ss\n' "$name" "$(soxi -D "$out/$name")"
}

# click: a bright, dry tick; a short 1.5 kHz blip over a breath of noise.
tone click_body.wav 0.05 l sine 1500 sine mix 3000
sx -n -r $RATE -c 1 -b 16 "$tmp/click_noise.wav" synth 0.006 whitenoise highpass 2500 fade q 0.0005 0.006 0.005 gain -10
sx -m "$tmp/click_body.wav" "$tmp/click_noise.wav" "$tmp/click.wav"
finish click-a.ogg click.wav -4

# tap: a soft wooden knock; a low sine that drops in pitch as it dies away.
tone tap_body.wav 0.08 l sine 820-480 sine mix 1640-960
sx "$tmp/tap_body.wav" "$tmp/tap.wav" lowpass 2500
finish tap-a.ogg tap.wav -5

# switch: two quick ticks, the second higher, like a latch moving over.
tone sw1.wav 0.03 l sine 1900 sine mix 3800
tone sw2.wav 0.04 l sine 2500 sine mix 5000
silence sw_gap.wav 0.035
sx "$tmp/sw1.wav" "$tmp/sw_gap.wav" "$tmp/sw2.wav" "$tmp/switch.wav"
finish switch-a.ogg switch.wav -5

# confirm: a rising pair of bell-like notes, G5 then C6 (a fourth up), with
# soft overtones; the second note rings a little longer.
tone cf1.wav 0.16 t sine 784 sine mix 1568 sine mix 2352
tone cf2.wav 0.24 t sine 1047 sine mix 2094 sine mix 3141
silence cf_lead.wav 0.09
sx "$tmp/cf_lead.wav" "$tmp/cf2.wav" "$tmp/cf2_late.wav"
sx -m -v 0.9 "$tmp/cf1.wav" -v 1.0 "$tmp/cf2_late.wav" "$tmp/confirm_raw.wav"
sx "$tmp/confirm_raw.wav" "$tmp/confirm.wav" lowpass 6000
finish click-b.ogg confirm.wav -3

# error: a soft low buzz in two short falling pulses; a square wave rounded
# off by a low-pass filter, so it grumbles rather than rasps.
sx -n -r $RATE -c 1 -b 16 "$tmp/er1.wav" synth 0.11 square 196 fade q 0.008 0.11 0.05
sx -n -r $RATE -c 1 -b 16 "$tmp/er2.wav" synth 0.14 square 165 fade q 0.008 0.14 0.08
silence er_gap.wav 0.035
sx "$tmp/er1.wav" "$tmp/er_gap.wav" "$tmp/er2.wav" "$tmp/error.wav" lowpass 700 lowpass 900
finish switch-b.ogg error.wav -11
