#!/usr/bin/env bash
# Incoming messages sound through the whole program on a real sound server: a
# PulseAudio server of the test's own with a null sink, whose monitor is recorded.
# ana beeps 440 Hz, a pause, 880 Hz for a message to all; bo plays a WAV file the
# test makes (two tones, 1200 Hz then 1800 Hz, in a directory with a blank in its
# name) for a message to selected users. The recording must hold the beeps and then
# the file's tones, in order, for their durations.
source "$(dirname "$0")/lan.sh"

for tool in pulseaudio pactl parec od awk; do
    command -v "$tool" >/dev/null || {
        echo "FAIL: $tool is missing (packages pulseaudio, pulseaudio-utils)" >&2
        exit 1
    }
done

PULSE_DIR="$LAN_DIR/pulse"
mkdir -p "$PULSE_DIR/runtime"
declare -a SOUND_PIDS=()
sound_cleanup() {
    local pid
    for pid in "${SOUND_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    lan_cleanup
}
trap sound_cleanup EXIT

# The server runs as root in CI: no configuration files, a null sink, one socket.
HOME="$PULSE_DIR" PULSE_RUNTIME_PATH="$PULSE_DIR/runtime" pulseaudio -n --daemonize=no \
    --system=false --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes --log-target=stderr \
    -L "module-null-sink sink_name=vostel_null rate=48000 channels=1" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$PULSE_DIR/native" \
    2>"$PULSE_DIR/server.log" &
SOUND_PIDS+=($!)
# The copies inherit the server's address; its socket is a file, reachable from
# every namespace.
export PULSE_SERVER="unix:$PULSE_DIR/native"
if ! wait_until 15 pactl info >/dev/null 2>&1; then
    echo "FAIL: the sound server did not start:" >&2
    cat "$PULSE_DIR/server.log" >&2
    exit 1
fi

# le BYTES VALUE: VALUE as BYTES little-endian bytes, written as printf escapes.
le() {
    local i out=""
    for ((i = 0; i < $1; i++)); do out+=$(printf '\\x%02x' $((($2 >> (8 * i)) & 255))); done
    printf '%s' "$out"
}

# An 8-bit mono WAV at 8000 Hz: 150 ms at 1200 Hz, then 150 ms at 1800 Hz. The
# samples stay between 28 and 228, so no byte of them is zero.
WAV="$LAN_DIR/alert sounds/two tones.wav"
mkdir -p "$(dirname "$WAV")"
samples=$(awk 'BEGIN { for (i = 0; i < 2400; i++) {
    f = i < 1200 ? 1200 : 1800
    printf "\\x%02x", int(128 + 100 * sin(2 * 3.141592653589793 * f * i / 8000) + 0.5) } }')
printf "RIFF$(le 4 2436)WAVEfmt $(le 4 16)$(le 2 1)$(le 2 1)$(le 4 8000)$(le 4 8000)$(le 2 1)$(le 2 8)data$(le 4 2400)$samples" >"$WAV"

lan_up 3
copy_start ana 1 "[Sound]" "PlaySound=2" "PlayMessage=2" "BeepFreq=440,0,880" "BeepTime=20,10,20"
copy_start bo 2 "[Sound]" "PlaySound=1" "PlayMessage=1" "PlayFile=$WAV"
copy_start cy 3
for name in ana bo cy; do wait_ready "$name" || exit 1; done
refresh_all ana bo cy || exit 1
wait_until 10 roster_is cy ana bo || {
    echo "FAIL: cy does not list ana and bo" >&2
    exit 1
}

RECORDING="$LAN_DIR/monitor.raw"
parec --device=vostel_null.monitor --format=float32le --rate=48000 --channels=1 \
    --latency-msec=20 >"$RECORDING" 2>"$PULSE_DIR/parec.log" &
SOUND_PIDS+=($!)
wait_until 10 eval '(( $(stat -c %s "$RECORDING") > 96000 ))' || {
    echo "FAIL: nothing is recorded from the null sink" >&2
    exit 1
}

# A message to all: ana sounds its beeps; bo sounds only for messages to selected users.
type_line cy "ring ana"
press cy Return
wait_until 5 log_has ana "(cy): ring ana" || fail "ana did not get the message to all"
sleep 1.5
# A message to bo alone: bo plays its file.
select_rows cy bo || fail "cy could not select bo"
type_line cy "ring bo"
click cy "Send to selected users"
wait_until 5 log_has bo "(cy)(bo): ring bo" || fail "bo did not get the message to it"
sleep 1.5
kill "${SOUND_PIDS[1]}" 2>/dev/null
wait "${SOUND_PIDS[1]}" 2>/dev/null

copy_log bo | grep -q "MCI error" && fail "bo reported an MCI error: $(copy_log bo | grep 'MCI error')"

# The recording in 10 ms windows, each named by the strongest of the four
# frequencies (Goertzel) or 0 for silence; windows where none of them dominates
# (the edge of a sound, the change between two tones) are left out, so a wrong
# sound shows as a missing or short run. Printed as runs "frequency:windows".
runs=$(od -An -v -t f4 -w4 "$RECORDING" | awk '
    BEGIN {
        n = 480; split("440 880 1200 1800", probe, " ")
        for (k = 1; k <= 4; k++) coef[k] = 2 * cos(2 * 3.141592653589793 * probe[k] / 48000)
        last = ""; count = 0
    }
    function emit(label) {
        if (label == last) { count++; return }
        if (count > 0) print last ":" count
        last = label; count = 1
    }
    function window(   i, k, energy, rms, best, label, s0, s1, s2, power, amp) {
        energy = 0
        for (i = 0; i < n; i++) energy += x[i] * x[i]
        rms = sqrt(energy / n)
        if (rms < 0.02) { emit(0); return }
        best = 0
        for (k = 1; k <= 4; k++) {
            s1 = 0; s2 = 0
            for (i = 0; i < n; i++) { s0 = x[i] + coef[k] * s1 - s2; s2 = s1; s1 = s0 }
            power = s1 * s1 + s2 * s2 - coef[k] * s1 * s2
            amp = power > 0 ? 2 * sqrt(power) / n : 0
            if (amp > best) { best = amp; label = probe[k] }
        }
        if (best < 0.5 * rms * sqrt(2)) return
        emit(label)
    }
    { x[m++] = $1; if (m == n) { window(); m = 0 } }
    END { if (count > 0) print last ":" count }')
echo "recorded runs: $(tr '\n' ' ' <<<"$runs")"

sounds=$(grep -v '^0:' <<<"$runs" | tr '\n' ' ')
read -r -a found <<<"$sounds"
expected=(440:20 880:20 1200:15 1800:15)
if ((${#found[@]} != 4)); then
    fail "expected four sounds (440, 880, 1200, 1800 Hz), found: $sounds"
else
    for i in 0 1 2 3; do
        want_f=${expected[$i]%:*} want_n=${expected[$i]#*:}
        got_f=${found[$i]%:*} got_n=${found[$i]#*:}
        if [[ $got_f != "$want_f" ]] || ((got_n < want_n - 3 || got_n > want_n + 3)); then
            fail "sound $((i + 1)) should be $want_f Hz for $((want_n * 10)) ms, was $got_f Hz for $((got_n * 10)) ms"
        else
            pass "$want_f Hz for $((got_n * 10)) ms"
        fi
    done
    # The pause between the beeps: its 100 ms and at most the start of a new stream.
    gap=$(awk -F: '$1 == 440 { seen = 1; next } seen && $1 == 0 { print $2; exit }' <<<"$runs")
    if ((gap >= 9 && gap <= 25)); then
        pass "the beeps are $((gap * 10)) ms apart"
    else
        fail "the pause between the beeps lasted $((gap * 10)) ms"
    fi
fi

finish
