// Numbers of the program's resources, shared by the resource script and the code.
#pragma once

#define kWindowIconId 1
#define kHandCursorId 2
