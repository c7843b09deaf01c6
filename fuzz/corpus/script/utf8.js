cafe = "naïve € 😀"; tab = "\x41\101"
while (cafe) {}
