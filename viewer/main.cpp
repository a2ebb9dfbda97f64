// 3ds-viewer: shows bed29.3ds and Banana.3ds from the working directory, spinning.
#include "startup.h"

int main(int argc, char** argv) {
    runViewer(&argc, argv);
    return 0;
}
