@echo off
rem Double-click to check the VELT installation: the installer's check opens in a window and
rem says why VELT might not show up in the game. It changes nothing; a "Fix" button on its
rem report fixes what can be fixed. The program is looked for beside this file.
start "" "%~dp0velt-installer.exe" --mode check %*
