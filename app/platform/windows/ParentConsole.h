// Output of a windowed program in the console that started it.
#pragma once

// A program built for the windowed subsystem gets no console: its standard output and error
// lead nowhere unless the starter redirected them. This attaches the program to the console of
// the process that started it, when there is one, and points every stream the starter did not
// redirect at that console.
void UseParentConsole();
