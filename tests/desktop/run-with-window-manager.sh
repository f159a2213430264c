#!/bin/sh
# run-with-window-manager.sh PROGRAM [ARGUMENTS...]
# Runs a test program on a virtual X display (Xvfb, 1024x768) with a window
# manager (openbox), where windows are activated and get the keyboard as on a
# user's desktop: offscreen, or on a bare X server, no window is activated by
# another window's showing or closing. Listing the tests needs no display.
if [ -z "$QUARNEL_ON_DISPLAY" ]; then
  case " $* " in
    *" --gtest_list_tests"*) QT_QPA_PLATFORM=offscreen exec "$@" ;;
  esac
  QUARNEL_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi
openbox >/dev/null 2>&1 &
wm=$!
# The program starts once the window manager has taken the display.
tries=0
while [ $tries -lt 100 ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  sleep 0.05
  tries=$((tries + 1))
done
QT_QPA_PLATFORM=xcb "$@"
status=$?
kill $wm 2>/dev/null
wait $wm 2>/dev/null
exit $status
