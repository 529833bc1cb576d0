// chain.cpp: placeholder until the layer lands.
