/* The floor of showing a screen: the bytes of a first screen like the minimal curses program's
 * (alternate screen, clear, a dozen lines of text) in one write, then a wait for a key, with no
 * terminal library at all. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(void) {
    char frame[4096];
    size_t size = 0;
    size += (size_t)snprintf(frame + size, sizeof frame - size, "\x1b[?1049h\x1b[H\x1b[2J\x1b[37m\x1b[40m");
    for (int row = 4; row < 16; ++row)
        size += (size_t)snprintf(frame + size, sizeof frame - size,
                                 "\x1b[%d;6HLinha %2d de um texto de largura parecida com a do an\xc3\xbancio", row + 1,
                                 row);
    size += (size_t)snprintf(frame + size, sizeof frame - size, "\x1b[21;25HPressione uma tecla para continuar");
    if (write(1, frame, size) < 0) return 1;
    char key;
    return read(0, &key, 1) < 0;
}
