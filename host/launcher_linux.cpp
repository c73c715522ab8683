/*
 * Hands the command line straight to the shared application entry point.
 */
#include "main.h"

int main(int argc, char** argv) { return verallo::runApplication(argc, argv); }
