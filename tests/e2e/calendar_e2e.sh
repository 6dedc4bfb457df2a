#!/usr/bin/env bash
# Calendars and clocks in the real program: a picture-calendar memo shows red Sundays, blue
# Saturdays and today boxed; a text-calendar memo and a clock memo look exactly like plain memos that
# hold the marked month and the current minute; 時計（年号） in the pop-up menu writes the era line.
# The program runs on a fixed clock, once for each day of the table below.
source "$(dirname "$0")/lib.sh"
e2e_start_x
export LC_ALL=C

# name, and the time the program's clock starts at (early in a minute: every step below is done
# within it).
days=(
    "sunday_one_digit 2027-01-03 10:00:05"
    "monday_narrow_digit 2027-01-04 10:00:05"
    "friday_the_first 2027-01-01 23:58:05"
    "saturday_two_digits 2027-01-16 10:00:05"
    "sunday_last_of_february 2027-02-28 10:00:05"
)

check_day() {
    local name=$1
    e2e_fix_clock "$2 $3"
    # "$name: " before every failure, so that a failing row says which it is.
    local failures_before=$FAILURES
    when() { date -d "$E2E_NOW" "$@"; }
    minute=$(when +'%Y/%m/%d %H:%M')
    weekday=$(when +%w)

    # This month as the memo writes it, today marked, built from date(1) alone.
    first=$(when +%Y-%m-01)
    first_weekday=$(date -d "$first" +%w)
    last_day=$(date -d "$first +1 month -1 day" +%-d)
    today=$(when +%-d)
    crlf=$'\r\n'
    cal="        $(when +%Y) 年 $(when +%m) 月${crlf}${crlf} Sun Mon Tue Wed Thu Fri Sat${crlf}"
    cal+=$(printf '%*s' $((4 * first_weekday)) '')
    for ((d = 1; d <= last_day; d++)); do
        (((first_weekday + d - 1) % 7 == 0 && d > 1)) && cal+=$crlf
        cell=$(printf '%4d' "$d")
        ((d == today)) && cell="${cell:0:1}*${cell:2}"
        cal+=$cell
    done
    clock="$minute ($(when +%a))"
    kanji=(日 月 火 水 木 金 土)
    era="令和$(printf '%02d' $(($(when +%Y) - 2018)))$(when +'年%m月%d日 %H時%M分') (${kanji[weekday]})"
    local started=$SECONDS

    # A: picture calendar, flat so that no white border line is drawn; B: text calendar, C: clock,
    # each beside a plain memo holding what it should show (D, E); F: for the pop-up menu.
    {
        record 0400000100 1500 1500 3000 1500 " "
        record 0100000000 1500 6000 4500 3000 "text"
        record 0000000000 1500 12000 4500 3000 "$cal"
        record 0200000000 6000 6000 4500 600 "x"
        record 0000000000 6000 12000 4500 600 "$clock"
        record 0000000000 9000 6000 4500 600 "F"
    } >"$INI"
    rm -f "$INI".bak*
    start_kamiba
    wait_for 15 windows_exactly "$APP_PID" 6 || fail "$name: expected six memos"
    # The text calendar is built at the first tick, 2.5 seconds after the start.
    sleep 4
    import -window root "$WORK/screen.png"

    # The picture-calendar memo grew from 200 x 100 pixels to hold the calendar.
    read -r _ _ pw ph <<<"$(mapped_windows "$APP_PID" | awk '$1 == 100 && $2 == 100')"
    [ "${pw:-0}" -gt 200 ] && [ "${ph:-0}" -gt 100 ] || fail "$name: the picture calendar memo did not grow: ${pw:-?} x ${ph:-?}"
    convert "$WORK/screen.png" -crop "${pw:-1}x${ph:-1}+100+100" +repage -depth 8 txt:- | awk -v today="$weekday" '
        NR == 1 { split($5, size, ","); W = size[1]; H = size[2]; next }
        {
            split($1, xy, /[,:]/); x = xy[1] + 0; y = xy[2] + 0
            rgb = $2; gsub(/[()]/, "", rgb); split(rgb, c, ",")
            r = c[1] + 0; g = c[2] + 0; b = c[3] + 0
            k = "."
            if (r > 200 && g < 70 && b < 70) k = "R"
            else if (b > 200 && r < 70 && g < 70) k = "B"
            else if (r < 50 && g < 50 && b < 50) k = "K"
            # Light: the number in the box, drawn white and smoothed; the yellow memo has little blue.
            else if (r > 200 && g > 200 && b > 200) k = "W"
            px[x, y] = k
            if (k == "R") { red++; if (rx0 == "" || x < rx0) rx0 = x; if (x > rx1) rx1 = x }
            if (k == "B") { blue++; if (bx0 == "" || x < bx0) bx0 = x; if (x > bx1) bx1 = x }
            if (k == "W") white++
        }
        END {
            if (red < 20 || blue < 20) { print "too few red (" red ") or blue (" blue ") pixels"; exit 1 }
            if (rx1 >= bx0) { print "red reaches " rx1 ", right of the first blue " bx0; exit 1 }
            box = today == 0 ? "R" : today == 6 ? "B" : "K"
            # The box: at least three consecutive rows with one run of 12 or more box-coloured pixels.
            rows = 0; best = 0
            for (y = 0; y < H; y++) {
                run = 0; longest[y] = 0
                for (x = 0; x < W; x++) {
                    if (px[x, y] == box) {
                        if (++run > longest[y]) { longest[y] = run; start[y] = x - run + 1 }
                    } else run = 0
                }
                if (longest[y] >= 12) { if (++rows > best) { best = rows; bx = start[y]; bw = longest[y] } } else rows = 0
            }
            if (best < 3) { print "no box of colour " box " (longest stack " best ")"; exit 1 }
            pitch = (bx0 - rx0) / 6
            centre = bx + bw / 2 - rx0
            want = (today + 0.5) * pitch
            if (centre < want - 0.3 * pitch || centre > want + 0.3 * pitch) {
                print "the box centre lies at " centre " from the Sunday column, not near " want; exit 1
            }
            # The rows of the box, and its number in white inside it and nowhere else.
            top = ""
            for (y = 0; y < H; y++) {
                if (longest[y] >= 12 && start[y] >= bx - 1 && start[y] <= bx + 1) { if (top == "") top = y; bottom = y }
            }
            inside = 0
            for (y = top; y <= bottom; y++)
                for (x = bx; x < bx + bw; x++) if (px[x, y] == "W") inside++
            if (inside < 6 || inside != white) { print "light pixels: " inside " in the box, " white " in all"; exit 1 }
            print "light pixels in the box: " inside
        }' >"$WORK/picture.txt" || fail "$name: picture calendar: $(cat "$WORK/picture.txt")"

    # Same pixels as the plain memo beside it: the text calendar and the clock line.
    same_as() {
        local geometry=$1 other=$2
        convert "$WORK/screen.png" -crop "$geometry" +repage "$WORK/a.png"
        convert "$WORK/screen.png" -crop "$other" +repage "$WORK/b.png"
        [ "$(compare -metric AE "$WORK/a.png" "$WORK/b.png" null: 2>&1)" = 0 ]
    }
    same_as 300x200+400+100 300x200+800+100 || fail "$name: the text calendar memo does not show the marked month"
    same_as 300x40+400+400 300x40+800+400 || fail "$name: the clock memo does not show $clock"

    # 時計（年号） on memo F writes the era clock.
    popup_choose 460 620 自動更新 時計（年号）
    era_written() { settings_text | grep -qF "\"0300000000\",9000,6000,4500,600,4410,510,\"$era\","; }
    wait_for 5 era_written || fail "$name: not \"$era\" in the file: $(settings_text | grep '9000,6000')"
    ((SECONDS - started < 50)) || fail "$name: the steps took more than the minute they must fit in"

    kill "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
    ((FAILURES == failures_before)) && echo "$name: passed ($(cat "$WORK/picture.txt"))"
}

for row in "${days[@]}"; do
    # shellcheck disable=SC2086  # name, date, time
    check_day $row
done
e2e_finish calendar_e2e
