/* A harmless program for the tests of the running-game check, which start it under the game's
   name: it does nothing until it is ended, and ends by itself after a minute should a test
   fail to end it. */
#include <windows.h>

int main(void)
{
    Sleep(60 * 1000);
    return 0;
}
