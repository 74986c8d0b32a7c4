/* The least a curses program does to show a screen and wait for a key, for the start-up
 * benchmark: the locale, the terminal, colours, a dozen lines of text like the program's first
 * screen, one update. Written in C, so that it loads no C++ runtime. */
#include <curses.h>
#include <locale.h>

int main(void) {
    setlocale(LC_ALL, "");
    initscr();
    raw();
    noecho();
    keypad(stdscr, TRUE);
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLACK);
    attron(COLOR_PAIR(1));
    for (int row = 4; row < 16; ++row)
        mvprintw(row, 5, "Linha %2d de um texto de largura parecida com a do an\xc3\xbancio", row);
    mvprintw(20, 24, "Pressione uma tecla para continuar");
    refresh();
    getch();
    endwin();
    return 0;
}
