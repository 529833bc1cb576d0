// keyboard.cpp: placeholder until the layer lands.
